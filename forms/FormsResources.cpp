// The pictures of the forms are linked in as a resource object library; this file gives the static
// library a body of its own.
namespace brisolet::forms {
int resourcesLinked() { return 1; }
}  // namespace brisolet::forms
