// The store a saver reads when it shows a saved design (--design FILE.bri): the program's key holds
// the file's design and keeps nothing written to it; the other keys are the real store's.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "design/DesignFile.h"
#include "design/SavedDesignStore.h"
#include "design/SettingsStore.h"
#include "tests/design/FakeBackend.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnusualDesign.h"

namespace brisolet::design {
namespace {

using testing::Dword;
using testing::FakeBackend;

struct SavedDesignWorld {
  test_support::TempDir dir;
  FakeBackend* real = nullptr;
  std::unique_ptr<registry::Backend> store;
  SaverSettings saved = test_support::UnusualDesign();

  SavedDesignWorld() {
    SaveLinesToFile(BuildDesignLines(saved), dir.File("saved.bri"));
    auto fake = std::make_unique<FakeBackend>();
    real = fake.get();
    // The stored design differs from the saved one, and the framework keeps an option of its own.
    real->keys["Software\\Quorvel\\Avi"]["Pos"] = Dword(1);
    real->keys["Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers"]["MouseThresholdIndex"] =
        Dword(2);
    store = StoreShowingSavedDesign(std::move(fake), dir.File("saved.bri"));
  }
};

TEST(SavedDesignStore, TheProgramsKeyHoldsTheSavedDesign) {
  SavedDesignWorld w;
  SaverSettings read;
  SettingsStore(*w.store).ReadDesigner(read, [](const std::string&) {});
  EXPECT_EQ(read, w.saved);
}

TEST(SavedDesignStore, WritesToTheProgramsKeyNeverReachTheRealStore) {
  SavedDesignWorld w;
  const auto before = w.real->keys;
  SaverSettings other;
  SettingsStore(*w.store).Write(other, other.FileName);
  EXPECT_EQ(w.real->keys, before);
  SaverSettings read;
  SettingsStore(*w.store).ReadDesigner(read, [](const std::string&) {});
  EXPECT_EQ(read, other) << "what was written is read back while the program runs";
}

TEST(SavedDesignStore, OtherKeysAreTheRealStores) {
  SavedDesignWorld w;
  registry::Registry reg(*w.store);
  ASSERT_TRUE(reg.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers", false));
  EXPECT_EQ(reg.ReadInteger("MouseThresholdIndex"), 2);
}

TEST(SavedDesignStore, AFileThatIsNoDesignIsRefusedWithItsName) {
  test_support::TempDir dir;
  test_support::WriteBytes(dir.File("x.bri"), "not a design\r\n");
  const std::string name = dir.File("x.bri");
  try {
    StoreShowingSavedDesign(std::make_unique<FakeBackend>(), name);
    FAIL() << "no error";
  } catch (const DesignFileError& error) {
    EXPECT_EQ(std::string(error.what()), name + " is not a design file");
  }
  EXPECT_THROW(StoreShowingSavedDesign(std::make_unique<FakeBackend>(), dir.File("gone.bri")),
               DesignFileError);
}

}  // namespace
}  // namespace brisolet::design
