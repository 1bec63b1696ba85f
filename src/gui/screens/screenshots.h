// Pictures of the windows in each of their states, for the README and for
// looking at a change: each window is drawn with the model of that state
// and written as a PNG file. Needs a display (Xvfb will do).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qmx::gui {

// Writes the pictures into `folder` and returns their file names. Throws
// std::runtime_error when a file cannot be written.
std::vector<std::string> WriteScreenshots(const std::filesystem::path& folder);

}  // namespace qmx::gui
