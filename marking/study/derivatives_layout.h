#pragma once
// A rater's folder in a study's derivatives layout: its description and whether marks can be
// written there. Where each point file lies in it is marks_place.h's rule.
#include <string>

#include "marking/place/marks_place.h"  // StudyPlace, RaterFolder, SidecarOf

// The dataset description of a rater's folder.
std::string DatasetDescriptionOf(const std::string& rater_folder);

// "" when marks can be written into `rater_folder`: a trial file is made and removed in it, or,
// while it does not exist, in the nearest folder on its way that does (nothing is created, so
// the folder appears with the first save). Else "Cannot write the marks to FOLDER: reason".
std::string RaterFolderProblem(const std::string& rater_folder);

// Creates the folders of `path` that do not exist yet. Returns "" on success, else
// "cannot create FOLDER: reason".
std::string CreateParentFolders(const std::string& path);
