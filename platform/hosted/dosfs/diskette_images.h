// Diskette images (FAT12, 360 KB to 2.88 MB) as folders of DOS files: their files are copied
// with mtools into a temporary folder for the run, with their names, attributes and stamps.
// The machine puts them into drive A; the mopak2 tool reads sets of setup diskettes from them.
#pragma once

#include <string>
#include <vector>

namespace hosted {

// True when hostPath names a file (not a folder) whose name ends in .img or .ima (any case).
bool IsDisketteImage(const std::string& hostPath);
// Copies the files and folders of the image into a new temporary folder (mcopy -s -m), gives
// them the image's DOS attributes (mattrib) and makes its folders read-only. False, with an
// error naming the image and the cause, when the image cannot be read: a size that no such
// diskette has, a corrupt image, mtools missing.
bool UnpackDisketteImage(const std::string& image, std::string* folder, std::string* error);
// One run of an mtools command (mformat, mcopy, mattrib, mdir, ...), its standard output and
// standard error read whole. settings ("NAME=VALUE") are added to the environment, replacing the
// same names; MTOOLS_SKIP_CHECK=1 is always set. started is false when the command could not be
// run at all; status is its exit status, -1 when it did not exit normally.
struct MtoolsRun {
    bool started = false;
    int status = -1;
    std::string output;
};
MtoolsRun RunMtools(const std::vector<std::string>& words,
                    const std::vector<std::string>& settings = {});
// Removes the folders unpacked for this run (also called at the end of the program).
void RemoveUnpackedImages();

} // namespace hosted
