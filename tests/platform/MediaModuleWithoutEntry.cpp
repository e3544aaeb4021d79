// A loadable module that has no media back end's entry point of this build, as a module left from
// another build would be.
extern "C" int brisolet_media_backend_v0() { return 0; }
