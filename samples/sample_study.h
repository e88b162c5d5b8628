#pragma once
// The sample study: a few phantoms as a small BIDS tree, with the true plane of each as the marks
// of a rater called "truth", for trying a study and measuring a rater against the truth.
#include <string>

// The relative paths of the study's volumes, in the order the study lists them.
constexpr const char* kSampleStudyVolumes[] = {
    "sub-01/anat/sub-01_T1w.nii.gz",
    "sub-02/anat/sub-02_T1w.nii.gz",
    "sub-03/anat/sub-03_T1w.nii.gz",
    "sub-04/anat/sub-04_T1w.nii.gz",
};

// Writes into `dir` (made if needed): dataset_description.json, the four phantoms of
// kSampleStudyVolumes (of different sizes, voxel sizes and storage directions) and
// derivatives/dorvane-truth/ with the known plane of each as its point file. False, with *error
// naming the file, when something cannot be written.
bool WriteSampleStudy(const std::string& dir, std::string* error);
