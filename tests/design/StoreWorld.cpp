#include "tests/design/StoreWorld.h"

#include <stdexcept>

namespace brisolet::design::testing {

namespace {

// Lets a world hand out its fake as a "fresh" back end without giving up ownership.
class BackendRef : public registry::Backend {
 public:
  explicit BackendRef(registry::Backend& target) : target_(target) {}
  std::unique_ptr<registry::KeyHandle> open(std::string_view path, bool create,
                                            registry::Status& status) override {
    return target_.open(path, create, status);
  }

 private:
  registry::Backend& target_;
};

class FakeWorld : public StoreWorld {
 public:
  registry::Backend& backend() override { return fake_; }
  std::unique_ptr<registry::Backend> Reopen() override {
    return std::make_unique<BackendRef>(fake_);
  }
  FakeBackend* fake() override { return &fake_; }
  std::optional<std::vector<std::string>> ValueNames(const std::string& key) override {
    std::vector<std::string> names;
    const auto it = fake_.keys.find(key);
    if (it != fake_.keys.end()) {
      for (const auto& [name, value] : it->second) names.push_back(name);
    }
    return names;
  }

 private:
  FakeBackend fake_;
};

}  // namespace

std::vector<std::string> WorldKinds() { return {"Fake"}; }

std::unique_ptr<StoreWorld> MakeWorld(const std::string& kind) {
  if (kind == "Fake") return std::make_unique<FakeWorld>();
  throw std::invalid_argument("unknown store world " + kind);
}

void Seed(registry::Backend& backend, const std::string& key,
          const std::vector<std::pair<std::string, FakeValue>>& values) {
  registry::Status status = registry::Status::Failed;
  auto handle = backend.open(key, true, status);
  if (!handle) throw std::runtime_error("cannot create the key to seed");
  for (const auto& [name, value] : values) {
    if (handle->set(name, value.type, value.data) != registry::Status::Ok) {
      throw std::runtime_error("cannot seed " + name);
    }
  }
}

std::optional<FakeValue> Stored(registry::Backend& backend, const std::string& key,
                                const std::string& name) {
  registry::Status status = registry::Status::Failed;
  auto handle = backend.open(key, false, status);
  if (!handle) return std::nullopt;
  const registry::QueryResult r = handle->query(name, 1 << 20);
  if (r.status != registry::Status::Ok) return std::nullopt;
  return FakeValue{r.type, r.data};
}

}  // namespace brisolet::design::testing
