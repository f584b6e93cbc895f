// What becomes of the pictures a printed page showed. A page takes with it only what it showed: a regular
// file inside the collection folder that decoded as a picture and was drawn, never one of the system's own
// files, never a file some queued job holds (a locked file, an e-mail's message and pictures), and never a
// picture another page of the folder still names: that one stays for the last of them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A picture a page drew: a file the page's renderer was served (mail/image_request.h) and decoded.
struct ShownPicture {
    std::string path;  // the collection folder, "/" and `name`
    std::string name;  // inside the collection folder
    dev_t device = 0;  // the file that was served
    ino_t inode = 0;
};

struct PictureDisposal {
    std::string collectionFolder;
    std::string pagePath;  // the page that printed (its locked path): it no longer wants anything
    std::string pageMask;  // the setting's HTML mask: files it takes are pages waiting to be collected
    bool leaveImages = false;
    std::string imageMoveDir;  // empty: none
};

// Disposes of each picture as DisposeOfImage says, unless it is one of the files above, or is no longer the
// file that was served. Pages are the folder's queued HTML files (locked names) and the files the page mask
// takes; a page names a picture when its text, percent escapes decoded and "\" read as "/", holds the
// picture's file name.
void DisposeOfShownPictures(const std::vector<ShownPicture>& pictures, const PictureDisposal& how);

// What becomes of a used image file: with a move folder it is placed there (under its own name, or a free
// "name_2.ext" when that is taken), moved, or copied with `leaveImages`; without a move folder it is deleted
// unless `leaveImages`. Failures are silent: the file then stays.
void DisposeOfImage(const std::string& imagePath, const std::string& imageMoveDir, bool leaveImages);
