// Linked into every test: the programs look for language files and help pages in the installation's shared
// folder (/usr/share/kelvane), which a machine with the package installed has. Tests must see only the files
// they make, so before main() the shared folder is pointed at one that does not exist (/nonexistent is never
// made on Debian); a test that wants shared files names its own folder.
#include <cstdlib>

namespace {

const bool kSharedFolderSet = [] {
    return ::setenv("KELVANE_SHARE_FOLDER", "/nonexistent/kelvane-test-shared-files", 1) == 0;
}();

}  // namespace
