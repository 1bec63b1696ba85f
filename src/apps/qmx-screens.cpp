// Draws the windows of SvQMX and UpSvQMX in each of their states into PNG
// files: "qmx-screens <folder>". Needs a display; scripts/screenshots.sh
// runs it on a private X server.
#include <QApplication>
#include <exception>
#include <filesystem>
#include <iostream>

#include "gui/screens/screenshots.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qmx-screens <folder>\n";
    return 64;
  }
  const std::filesystem::path folder = argv[1];
  qmx::platform::KeepNewFilesPrivate();
  QApplication application(argc, argv);
  try {
    std::filesystem::create_directories(folder);
    for (const std::string& name : qmx::gui::WriteScreenshots(folder)) {
      std::cout << (folder / name).string() << "\n";
    }
  } catch (const std::exception& error) {
    std::cerr << "qmx-screens: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
