// The Fit page (TScreensPage): its two choices read and write the working copy, OK stores them and Cancel
// does not, a Fit other than the stored size turns the other pages' size controls off, a design
// file brings them back, and the picture of the monitors places the design as the saver does.
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QPixmap>
#include <QRadioButton>
#include <QScrollBar>
#include <fstream>
#include <utility>

#include "designer/ScreensPicture.h"
#include "platform/controls/Hints.h"
#include "platform/media/VideoView.h"
#include "tests/designer/FilePageFixture.h"
#include "tests/platform/MediaFixtures.h"

namespace brisolet::testing {
namespace {

const char* const kScreensButtons[] = {"RbtPrimary", "RbtEvery", "RbtAcross"};
const char* const kFitButtons[] = {"RbtStoredSize", "RbtFitWhole", "RbtFitFill", "RbtOwnSize"};

class ScreensPageTest : public FilePageTest {
 protected:
  // The stored design with the added values after the seventeen.
  void StoreWith(const std::string& added) {
    WriteDesign();
    std::ofstream(settingsFile, std::ios::app) << added;
  }
  // A click on the button's circle, where the mouse chooses it.
  void Click(const char* name) {
    QTest::mouseClick(Find<QRadioButton>(name), Qt::LeftButton, {}, QPoint(7, 8));
  }
  void ExpectChecked(int screens, int fit) {
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Find<QRadioButton>(kScreensButtons[i])->isChecked(), i == screens) << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Find<QRadioButton>(kFitButtons[i])->isChecked(), i == fit) << i;
  }
  QString Bitmap(const QString& name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = Path(name);
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
  }
};

struct StoredChoice {
  const char* name;
  const char* added;  // the values after the seventeen
  int screens;
  int fit;
};

class ScreensPageFillTest : public ScreensPageTest, public ::testing::WithParamInterface<StoredChoice> {};

TEST_P(ScreensPageFillTest, TheStoredChoicesAreChecked) {
  const StoredChoice& c = GetParam();
  StoreWith(c.added);
  Open();
  EXPECT_EQ(form->WorkingCopy.Screens, c.screens);
  EXPECT_EQ(form->WorkingCopy.Fit, c.fit);
  ExpectChecked(c.screens, c.fit);
  EXPECT_EQ(Find<QGroupBox>("SizePanel")->isEnabled(), c.fit == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, ScreensPageFillTest,
    ::testing::Values(
        StoredChoice{"NoneStored", "", 0, 0},
        StoredChoice{"EveryMonitorFit", "\"Screens\"=dword:00000001\n\"Fit\"=dword:00000001\n", 1, 1},
        StoredChoice{"AcrossFill", "\"Screens\"=dword:00000002\n\"Fit\"=dword:00000002\n", 2, 2},
        StoredChoice{"OwnSizeOnly", "\"Fit\"=dword:00000003\n", 0, 3}),
    [](const ::testing::TestParamInfo<StoredChoice>& info) { return std::string(info.param.name); });

TEST_F(ScreensPageTest, EachButtonWritesItsValueAndOkStoresThem) {
  Open();
  ShowPage("ScreensSheet");
  for (int i : {2, 1, 0, 2}) {
    Click(kScreensButtons[i]);
    EXPECT_EQ(form->WorkingCopy.Screens, i);
  }
  for (int i : {3, 1, 2, 0, 1}) {
    Click(kFitButtons[i]);
    EXPECT_EQ(form->WorkingCopy.Fit, i);
  }
  EXPECT_FALSE(SettingsExist()) << "nothing is stored before OK";
  form->BtnOkClick();
  EXPECT_TRUE(Stored("\"Screens\"=dword:00000002"));
  EXPECT_TRUE(Stored("\"Fit\"=dword:00000001"));
}

TEST_F(ScreensPageTest, CancelStoresNothing) {
  StoreWith("\"Fit\"=dword:00000002\n");
  Open();
  ShowPage("ScreensSheet");
  Click("RbtOwnSize");
  Click("RbtEvery");
  QTest::mouseClick(Find<QPushButton>("BtnCancel"), Qt::LeftButton);
  EXPECT_TRUE(Stored("\"Fit\"=dword:00000002"));
  EXPECT_EQ(SettingsText().find("\"Screens\""), std::string::npos);
}

TEST_F(ScreensPageTest, AFitOtherThanTheStoredSizeTurnsTheSizeControlsOffAndSaysWhy) {
  StoreWith("\"ImageFile\"=\"" + RegText(Bitmap(QStringLiteral("pic.bmp"), QSize(40, 30))) + "\"\n");
  Open();
  auto* sizes = Find<QGroupBox>("SizePanel");
  auto* imageSizes = Find<QGroupBox>("ImageSizeBox");
  auto* width = Find<QScrollBar>("ScrImageWidth");
  ASSERT_TRUE(width->isEnabled());
  ShowPage("ScreensSheet");
  Click("RbtFitFill");
  EXPECT_FALSE(sizes->isEnabled());
  EXPECT_FALSE(Find<QWidget>("Btn640")->isEnabled());
  EXPECT_FALSE(width->isEnabled());
  EXPECT_FALSE(Find<QScrollBar>("ScrImageHeight")->isEnabled());
  for (QWidget* box : {static_cast<QWidget*>(sizes), static_cast<QWidget*>(imageSizes)}) {
    EXPECT_TRUE(platform::OwnHint(box).contains(QStringLiteral("Stored size")))
        << platform::OwnHint(box).toStdString();
    EXPECT_FALSE(box->toolTip().isEmpty());
  }
  const QString buttonHint = platform::OwnHint(Find<QWidget>("Btn160"));
  EXPECT_TRUE(buttonHint.contains(QStringLiteral("Stored size"))) << buttonHint.toStdString();
  EXPECT_EQ(platform::OwnHint(width), buttonHint);
  // Choosing another picture sets the bars to its size and leaves them off.
  files->Answer(Bitmap(QStringLiteral("other.bmp"), QSize(60, 20)));
  QTest::mouseClick(Find<QPushButton>("BtnChooseImage"), Qt::LeftButton);
  EXPECT_EQ(width->value(), 60);
  EXPECT_FALSE(width->isEnabled());
  Click("RbtStoredSize");
  EXPECT_TRUE(sizes->isEnabled());
  EXPECT_TRUE(width->isEnabled());
  EXPECT_TRUE(platform::OwnHint(sizes).isEmpty());
  EXPECT_EQ(platform::OwnHint(Find<QWidget>("Btn160")),
            QStringLiteral("160*120|160 Pixels Wide by 120 Pixel High"));
  EXPECT_EQ(platform::OwnHint(width), QStringLiteral("Image Width|Change the Image Width"));
  EXPECT_EQ(width->toolTip(), QStringLiteral("Image Width"));
}

TEST_F(ScreensPageTest, ADesignFileBringsItsChoicesToThePage) {
  Open();
  ShowPage("ScreensSheet");
  Click("RbtAcross");
  Click("RbtOwnSize");
  const QString path = Path(QStringLiteral("span.bri"));
  Save(path);
  ASSERT_TRUE(errors.empty()) << errors[0].text.toStdString();
  const std::string bytes = ReadFile(path);
  EXPECT_NE(bytes.find("Screens=2"), std::string::npos);
  EXPECT_NE(bytes.find("Fit=3"), std::string::npos);
  ShowPage("ScreensSheet");
  Click("RbtPrimary");
  Click("RbtStoredSize");
  AnswerAlert();
  Load(path);
  ASSERT_TRUE(errors.empty()) << errors[0].text.toStdString();
  EXPECT_EQ(form->WorkingCopy.Screens, 2);
  EXPECT_EQ(form->WorkingCopy.Fit, 3);
  ExpectChecked(2, 3);
  EXPECT_FALSE(Find<QGroupBox>("SizePanel")->isEnabled());
}

// The page's video is the Video page's, playing: the picture's outputs show its frames, decoded
// once for the preview and the picture alike.
TEST_F(ScreensPageTest, AVideoDesignPlaysOnThePicturesMonitors) {
  const QString red =
      test::MakeVideo(work.path(), QStringLiteral("red.avi"), QStringLiteral("mjpeg"), QSize(160, 120), 10,
                      {QColor(255, 0, 0), QColor(255, 0, 0), QColor(255, 0, 0)});
  ASSERT_FALSE(red.isEmpty());
  StoreWith("\"FileName\"=\"" + RegText(red) + "\"\n");
  Open();
  ShowPage("ScreensSheet");
  auto* picture = Find<TScreensPicture>("ScreensPicture");
  const std::vector<platform::VideoView*> views = picture->Views();
  ASSERT_FALSE(views.empty());
  ASSERT_NE(views[0], nullptr) << "the primary shows the design";
  const QRect place = picture->DesignPlaces()[0];
  ASSERT_FALSE(place.isEmpty());
  EXPECT_TRUE(WaitUntil([&] { return views[0]->Frame() != nullptr; })) << "no frame reached the picture";
  EXPECT_TRUE(WaitUntil(
      [&] { return test::ColourLetter(picture->grab().toImage().pixelColor(place.center())) == 'R'; }));
  // The stored size is the shape until the frame's own size is known; Own size then takes it.
  Click("RbtOwnSize");
  EXPECT_EQ(views.size(), picture->Views().size());
  EXPECT_TRUE(WaitUntil([&] { return picture->Views()[0]->Frame() != nullptr; }));
}

// Tab goes from the Screens choice to the Fit choice, through the folder's controls and on to
// Cancel; the arrows move within each choice, as on the Effects page. Without a folder the
// controls only a folder uses are off and Tab passes them by.
TEST_F(ScreensPageTest, TheKeysReachEveryChoice) {
  const QString folder = Path(QStringLiteral("shows"));
  ASSERT_TRUE(QDir().mkpath(folder));
  Open();
  form->FolderDialog.SetDriver(files);
  form->activateWindow();
  QApplication::setActiveWindow(form.get());
  ShowPage("ScreensSheet");
  const auto walk = [](int steps) {
    QStringList walked;
    for (int i = 0; i < steps; ++i) {
      walked << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return walked;
  };
  Find<QWidget>("RbtPrimary")->setFocus();
  EXPECT_EQ(walk(5), (QStringList{QStringLiteral("RbtPrimary"), QStringLiteral("RbtStoredSize"),
                                  QStringLiteral("BtnChooseFolder"), QStringLiteral("ChkRandomStart"),
                                  QStringLiteral("BtnCancel")}));
  files->Answer(folder);
  Find<QWidget>("BtnChooseFolder")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  ASSERT_EQ(form->WorkingCopy.Folder, folder.toStdString());
  Find<QWidget>("BtnChooseFolder")->setFocus();
  EXPECT_EQ(walk(6), (QStringList{QStringLiteral("BtnChooseFolder"), QStringLiteral("BtnNoFolder"),
                                  QStringLiteral("RbtByName"), QStringLiteral("ChkRandomStart"),
                                  QStringLiteral("SpnPictureSeconds"), QStringLiteral("BtnCancel")}));
  // Within each choice: right along a row, down to the next.
  const auto arrows = [this](const char* from, std::initializer_list<std::pair<Qt::Key, const char*>> keys) {
    Find<QWidget>(from)->setFocus();
    for (auto [key, to] : keys) {
      QTest::keyClick(QApplication::focusWidget(), key);
      EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), to) << "from " << from;
    }
  };
  arrows("RbtPrimary", {{Qt::Key_Right, "RbtEvery"}, {Qt::Key_Down, "RbtAcross"}});
  EXPECT_EQ(form->WorkingCopy.Screens, 2);
  arrows("RbtStoredSize",
         {{Qt::Key_Right, "RbtFitWhole"}, {Qt::Key_Down, "RbtOwnSize"}, {Qt::Key_Left, "RbtFitFill"}});
  EXPECT_EQ(form->WorkingCopy.Fit, 2);
  arrows("RbtByName", {{Qt::Key_Right, "RbtShuffled"}});
  EXPECT_EQ(form->WorkingCopy.Order, 1);
}

// The picture of two monitors side by side, 1920 x 1080 (the primary) and 1280 x 1024, drawn at
// one scale: 320 wide for 3200 pixels.
class ScreensPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    picture.resize(332, 200);
    picture.SetMonitors({{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}, 0);
  }
  TScreensPicture picture;
  design::SaverSettings design;
  QPixmap image = [] {
    QPixmap p(400, 300);
    p.fill(Qt::green);
    return p;
  }();
};

TEST_F(ScreensPictureTest, TheMonitorsStandToScaleAsArranged) {
  ASSERT_EQ(picture.MonitorPlaces().size(), 2u);
  EXPECT_EQ(picture.MonitorPlaces()[0], QRect(6, 46, 192, 108));
  EXPECT_EQ(picture.MonitorPlaces()[1], QRect(198, 46, 128, 102));
}

struct PictureCase {
  const char* name;
  int screens;
  int fit;
  QRect onFirst;  // the whole picture's place, empty for none
  QRect onSecond;
};

class ScreensPictureCaseTest : public ScreensPictureTest,
                               public ::testing::WithParamInterface<PictureCase> {};

TEST_P(ScreensPictureCaseTest, TheDesignStandsWhereTheSaverShowsIt) {
  const PictureCase& c = GetParam();
  design.VideoImage = false;
  design.ImageWidth = 400;
  design.ImageHeight = 300;
  design.Screens = c.screens;
  design.Fit = c.fit;
  picture.ShowDesign(design, image, nullptr);
  ASSERT_EQ(picture.DesignPlaces().size(), 2u);
  EXPECT_EQ(picture.DesignPlaces()[0], c.onFirst);
  EXPECT_EQ(picture.DesignPlaces()[1], c.onSecond);
  // The picture is painted on the monitors that show it, and they stay black elsewhere.
  const QImage shot = picture.grab().toImage();
  for (std::size_t i = 0; i < 2; ++i) {
    const QRect design = i == 0 ? c.onFirst : c.onSecond;
    const QRect monitor = picture.MonitorPlaces()[i].adjusted(1, 1, -1, -1);
    const QRect seen = design.intersected(monitor);
    if (!seen.isEmpty()) {
      EXPECT_EQ(shot.pixelColor(seen.center()), QColor(Qt::green)) << i;
    } else {
      EXPECT_EQ(shot.pixelColor(monitor.center()), QColor(Qt::black)) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Designs, ScreensPictureCaseTest,
    ::testing::Values(
        // 400 x 300 at the centre of the primary: 40 x 30 at (76, 39) of its 192 x 108.
        PictureCase{"PrimaryStored", 0, 0, QRect(82, 85, 40, 30), QRect()},
        // The same on each monitor, at the centre of the second's own rectangle.
        PictureCase{"EveryStored", 1, 0, QRect(82, 85, 40, 30), QRect(242, 82, 40, 30)},
        // Fit on each: 4:3 fills the primary's height (1440 x 1080) and the 5:4 second's width
        // (1280 x 960, 32 from its top).
        PictureCase{"EveryFit", 1, 1, QRect(30, 46, 144, 108), QRect(198, 49, 128, 96)},
        // Across: one 320 x 108 bound, the picture at its centre across the seam.
        PictureCase{"AcrossStored", 2, 0, QRect(146, 85, 40, 30), QRect(146, 85, 40, 30)},
        // Fill across: the bound's width, cropped above and below.
        PictureCase{"AcrossFill", 2, 2, QRect(6, -20, 320, 240), QRect(6, -20, 320, 240)}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// The floating motion moves the picture on each monitor by the saver's steps, to scale: 100
// device pixels a step are 10 of the picture's. The timer runs only while the picture is shown
// and the design moves.
TEST_F(ScreensPictureTest, TheFloatingMotionMovesThePictureOnEachMonitor) {
  design.VideoImage = false;
  design.ImageWidth = 400;
  design.ImageHeight = 300;
  design.Screens = 1;
  design.Effect = 1;
  design.HstepF = 100;
  design.VstepF = 100;
  picture.ShowDesign(design, image, nullptr);
  const std::vector<QRect> start = picture.DesignPlaces();
  ASSERT_EQ(start.size(), 2u);
  EXPECT_FALSE(picture.MotionRuns()) << "not shown yet";
  picture.MotionStep();
  EXPECT_EQ(picture.DesignPlaces()[0], start[0].translated(10, 10));
  EXPECT_EQ(picture.DesignPlaces()[1], start[1].translated(10, 10));
  picture.show();
  EXPECT_TRUE(picture.MotionRuns());
  design.Effect = 0;
  picture.ShowDesign(design, image, nullptr);
  EXPECT_FALSE(picture.MotionRuns()) << "a design that stands still";
  picture.MotionStep();
  EXPECT_EQ(picture.DesignPlaces(), start);
}

}  // namespace
}  // namespace brisolet::testing
