// The program folder: where the executable, its settings file and the page
// archive live.
#ifndef VELMORA_COMMON_EXE_FOLDER_H_
#define VELMORA_COMMON_EXE_FOLDER_H_

#include <string>

namespace quorvane {

// The folder of the running program, UTF-8, ending in "/"; empty when it
// cannot be found. In the UI process it comes from /proc/self/exe. Inside
// WebKit's web process /proc/self/exe is WebKit's own binary, so the
// extension sets the folder the UI process handed over (SetExeFolder) before
// anything asks for it.
std::string GetExeFolder();

// The same folder in the narrow form the morphological analyser takes
// (UTF-8 here, as every path).
std::string GetExeFolderA();

// Overrides the folder for this process; a missing trailing "/" is added.
// An empty text restores the /proc/self/exe answer.
void SetExeFolder(const std::string& folder);

}  // namespace quorvane

#endif  // VELMORA_COMMON_EXE_FOLDER_H_
