// What the application does at its edges: after the first show it starts autosave; a quit (File
// → Quit or the window's close button) asks the model first; and the files named on the
// command line or dropped on the window open through the model. It keeps nothing: the model is
// read through its weak shared reference at each call.
#pragma once

#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <vector>

namespace lumatel::LumatelAppDelegate {

// Queued for the turn after the first show: the shared model starts autosave.
void launchFinished();

// Whether quitting may go on: true without a model; otherwise the model closes every changed
// picture, asking about each, and answers false as soon as one is cancelled.
bool shouldQuit();

// The files to open among the arguments Qt left: index 0 (the program) is skipped, and so is
// a last "--snapshots" (a snapshot switch without its folder) and anything else beginning with
// "-" unless it stands after "--". file: URLs become paths; relative paths are taken from
// `startFolder`.
std::vector<std::filesystem::path> launchFiles(const QStringList& arguments,
                                               const std::filesystem::path& startFolder);

// The local files among dropped URLs; empty when any of them is no local file.
std::vector<std::filesystem::path> localFiles(const QList<QUrl>& urls);

// Opens the files in order in one block on the next turn of the event loop; each reads the
// shared model afresh and is skipped when there is none.
void openFiles(std::vector<std::filesystem::path> files);

}  // namespace lumatel::LumatelAppDelegate
