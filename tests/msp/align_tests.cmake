# dorvane-msp align: its refusals on the generated files, then the sample phantoms aligned and
# their outputs read by the client tools that must read them: ITK (its transform file, through
# its own resampler) and nibabel (the aligned and header-only volumes, and the aligned head's own
# plane proposed again).
set(nothing "; nothing written")
add_msp_test(align_without_marks 2 align volume.scn
             CHECKS -DSTDOUT= "-DSTDERR=dorvane-msp: volume.scn: no marks at volume_msp.txt (mark the volume, or give --marks or --propose)${nothing}")
add_msp_test(align_marks_on_one_line 2 align volume.nii.gz --marks line_msp.txt
             CHECKS -DSTDOUT= "-DSTDERR=dorvane-msp: line_msp.txt: the points of lines 2 to 3 all lie on one line, so no plane can be fitted${nothing}")
add_msp_test(align_plane_not_sagittal 2 align volume.nii.gz --marks c_msp.txt
             CHECKS -DSTDOUT= "-DSTDERR=dorvane-msp: c_msp.txt: the plane lies 90.0 degrees from the sagittal plane, more than 45; not a mid-sagittal plane${nothing}")
add_msp_test(align_no_midline 2 align volume.nii.gz --propose --out aligned/none
             CHECKS -DSTDOUT= "-DSTDERR=dorvane-msp: volume.nii.gz: no midline found (every voxel holds the same value: there is no head in this volume)${nothing}")
add_msp_test(align_unwritable_folder 4 align volume.scn --marks c_msp.txt --out /dev/null/c
             CHECKS -DSTDOUT= "-DSTDERR=dorvane-msp: cannot create /dev/null: Not a directory")
# c in millimetres is 11.309932 degrees off z (the nearest axis: no scanner coordinates), through
# z = 100 mm at the marks' centre, moved to the grid's middle at 109.1 mm.
add_msp_test(align_writes 0 align volume.scn --marks c_msp.txt --out aligned/c --force
             CHECKS -DSTDERR= "-DSTDOUT=volume.scn: aligned on the plane of c_msp.txt@@  coordinates: voxels times voxel sizes (the header gives no scanner coordinates; left-right taken as axis z)@@  tilt:        11.310 degrees; rotation about x 0.000, y 11.310, z 0.000 degrees@@  shift:       x 0.000, y 0.000, z 9.100 mm@@  wrote:       aligned/c_xfm.txt, aligned/c_xfm.mat, aligned/c_aligned.nii.gz (resampled)")
add_msp_test(align_keeps_outputs 5 align volume.scn --marks c_msp.txt --out aligned/c
             CHECKS -DSTDOUT= "-DSTDERR=dorvane-msp: aligned/c_xfm.txt exists; not replaced (use --force)@@dorvane-msp: aligned/c_xfm.mat exists; not replaced (use --force)@@dorvane-msp: aligned/c_aligned.nii.gz exists; not replaced (use --force)")
set_tests_properties(dorvane_msp.align_writes PROPERTIES FIXTURES_SETUP align_written)
set_tests_properties(dorvane_msp.align_keeps_outputs PROPERTIES
                     FIXTURES_REQUIRED "msp_samples;align_written")

# The phantoms: aligned on their known planes, resampled and header only, then proposed again.
find_program(DEBIAN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
# ITK's configuration looks for every library it was built with, HDF5's C check among them.
enable_language(C)
find_package(ITK QUIET COMPONENTS ITKCommon ITKIOImageBase ITKIONIFTI ITKIOTransformBase
             ITKIOTransformInsightLegacy ITKImageFunction ITKImageGrid ITKTransform)
if(ITK_FOUND)
  include(${ITK_USE_FILE})
  add_executable(itk_round_trip itk_round_trip.cpp)
  target_link_libraries(itk_round_trip PRIVATE ${ITK_LIBRARIES})
else()
  message(WARNING "ITK (Debian's libinsighttoolkit5-dev, scripts/setup.sh) not found: the test "
                  "that ITK reads align's transform file is not built")
endif()
# The head phantom also with a header that puts it obliquely in the scanner, so that the
# transform carries a large turn and shift (its plane is 15.7 degrees off the scanner's x).
add_test(NAME dorvane_msp.make_oblique_phantom
         COMMAND ${DEBIAN_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/make_oblique_copy.py
                 ${DORVANE_SAMPLES_DIR}/phantom_head.nii.gz phantom_oblique.nii.gz
         WORKING_DIRECTORY ${msp_work})
set_tests_properties(dorvane_msp.make_oblique_phantom PROPERTIES
                     FIXTURES_REQUIRED msp_folder FIXTURES_SETUP oblique_phantom)
# The head phantom as an obliquely placed DICOM series, its marks beside the folder.
add_executable(make_dicom_phantom make_dicom_phantom.cpp)
target_link_libraries(make_dicom_phantom PRIVATE dorvane_sample_study dorvane_dicom_writer)
add_test(NAME dorvane_msp.make_dicom_phantom COMMAND make_dicom_phantom .
         WORKING_DIRECTORY ${msp_work})
set_tests_properties(dorvane_msp.make_dicom_phantom PROPERTIES
                     FIXTURES_REQUIRED msp_folder FIXTURES_SETUP dicom_phantom)
# A series' outputs lie beside its folder, named as its point file is; the transform in the
# series' scanner coordinates (the turn the phantom was placed with, 12 and 8 degrees).
add_msp_test(align_dicom_beside_folder 0 align phantom_dicom --marks phantom_dicom_known_msp.txt --force
             CHECKS -DSTDERR= "-DSTDOUT=phantom_dicom: aligned on the plane of phantom_dicom_known_msp.txt@@  coordinates: scanner (RAS, millimetres; the ITK file in LPS)@@  tilt:        16.848 degrees; rotation about x -1.216, y 13.364, z -10.354 degrees@@  shift:       x 3.809, y 0.000, z 0.000 mm@@  wrote:       phantom_dicom_xfm.txt, phantom_dicom_xfm.mat, phantom_dicom_aligned.nii.gz (resampled)")
set_tests_properties(dorvane_msp.align_dicom_beside_folder PROPERTIES
                     FIXTURES_REQUIRED "msp_samples;dicom_phantom")
set(S ${DORVANE_SAMPLES_DIR})
# name, volume, its marks, how the proposal reads the aligned volume
set(aligned_cases
    "phantom_head|${S}/phantom_head.nii.gz|${S}/phantom_head_known_msp.txt|sagittal"
    "phantom_oblique|phantom_oblique.nii.gz|${S}/phantom_head_known_msp.txt|sagittal"
    "phantom_sagittal|${S}/phantom_sagittal.scn|${S}/phantom_sagittal_known_msp.txt|sagittal"
    "phantom_axial|${S}/phantom_axial.hdr|${S}/phantom_axial_known_msp.txt|axial"
    "phantom_dicom|phantom_dicom|phantom_dicom_known_msp.txt|sagittal")
foreach(case ${aligned_cases})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 volume)
  list(GET fields 2 marks)
  list(GET fields 3 orientation)
  add_test(NAME dorvane_msp.align_${name}
           COMMAND dorvane-msp align ${volume} --marks ${marks} --out aligned/${name} --force
           WORKING_DIRECTORY ${msp_work})
  add_test(NAME dorvane_msp.align_${name}_header_only
           COMMAND dorvane-msp align ${volume} --marks ${marks} --out aligned/${name}_header
                   --header-only --force
           WORKING_DIRECTORY ${msp_work})
  add_test(NAME dorvane_msp.propose_${name}_aligned
           COMMAND ${CMAKE_COMMAND} "-DCOMMAND=$<TARGET_FILE:dorvane-msp>|propose|aligned/${name}_aligned.nii.gz|--orientation|${orientation}|--out|reproposed|--force|--csv"
                   -DSTATUS=0 -DOUTPUT_FILE=aligned/${name}_reproposed.csv
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/run_to_file.cmake
           WORKING_DIRECTORY ${msp_work})
  set_tests_properties(dorvane_msp.align_${name} dorvane_msp.align_${name}_header_only
                       PROPERTIES FIXTURES_REQUIRED "msp_folder;oblique_phantom;dicom_phantom"
                                  FIXTURES_SETUP aligned_${name})
  set_tests_properties(dorvane_msp.propose_${name}_aligned PROPERTIES
                       FIXTURES_REQUIRED aligned_${name} FIXTURES_SETUP reproposed_${name})
  add_test(NAME dorvane_msp.aligned_${name}_read_by_nibabel
           COMMAND ${DEBIAN_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/aligned_volume_check.py ${volume}
                   ${marks} aligned/${name} aligned/${name}_header aligned/${name}_reproposed.csv
           WORKING_DIRECTORY ${msp_work})
  set_tests_properties(dorvane_msp.aligned_${name}_read_by_nibabel PROPERTIES
                       FIXTURES_REQUIRED "aligned_${name};reproposed_${name}")
endforeach()
if(ITK_FOUND)
  foreach(case "phantom_head|${S}/phantom_head.nii.gz" "phantom_oblique|phantom_oblique.nii.gz")
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 volume)
    add_test(NAME dorvane_msp.aligned_${name}_read_by_itk
             COMMAND itk_round_trip ${volume} aligned/${name}_xfm.txt aligned/${name}_aligned.nii.gz
             WORKING_DIRECTORY ${msp_work})
    set_tests_properties(dorvane_msp.aligned_${name}_read_by_itk PROPERTIES
                         FIXTURES_REQUIRED aligned_${name})
  endforeach()
endif()

# align --propose on the real heads moved by known motions (the real_heads fixture of the
# imagecore tests fetches them).
add_executable(real_head_align_tests real_head_align_test.cpp
               ${PROJECT_SOURCE_DIR}/tests/imagecore/tilted_head.cpp)
target_include_directories(real_head_align_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/imagecore)
target_compile_definitions(real_head_align_tests PRIVATE
                           DORVANE_REAL_HEADS_DIR="${CMAKE_BINARY_DIR}/real_heads")
target_link_libraries(real_head_align_tests PRIVATE dorvane_msp dorvane_nifti_writer
                      GTest::gtest_main)
gtest_discover_tests(real_head_align_tests DISCOVERY_TIMEOUT 60
                     PROPERTIES FIXTURES_REQUIRED real_heads LABELS realdata)
