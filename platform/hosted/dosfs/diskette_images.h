// Diskette images (FAT12, 360 KB to 2.88 MB) as folders of DOS files: their files are copied
// with mtools into a temporary folder for the run, with their names, attributes and stamps.
// The machine puts them into drive A; the mopak2 tool reads sets of setup diskettes from them.
#pragma once

#include <string>

namespace hosted {

// True when hostPath names a file (not a folder) whose name ends in .img or .ima (any case).
bool IsDisketteImage(const std::string& hostPath);
// Copies the files and folders of the image into a new temporary folder (mcopy -s -m), gives
// them the image's DOS attributes (mattrib) and makes its folders read-only. False, with an
// error naming the image and the cause, when the image cannot be read: a size that no such
// diskette has, a corrupt image, mtools missing.
bool UnpackDisketteImage(const std::string& image, std::string* folder, std::string* error);
// Removes the folders unpacked for this run (also called at the end of the program).
void RemoveUnpackedImages();

} // namespace hosted
