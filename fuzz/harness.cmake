# What the fuzz targets share with the tests that replay their inputs: the harness sources and the
# libraries under test. The targets call the readers' returning forms, so nothing needs wrapping.
set(DORVANE_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(DORVANE_FUZZ_TARGETS read_scene analyze_import fio point_file nifti_read dicom_file)

function(dorvane_add_fuzz_harness target)
  target_sources(${target} PRIVATE ${DORVANE_FUZZ_DIR}/support/scratch_dir.cpp)
  target_link_libraries(${target} PRIVATE dorvane_marking dorvane_import imagecore dorvane_dicom
                                          ZLIB::ZLIB)
endfunction()
