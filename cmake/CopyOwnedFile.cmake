# Copies a file of the source tree into the program folder, but never over a
# copy a person has edited (their own archive pass phrase in the settings, for
# one): see BuildOwnedFile.cmake.
#
#   cmake -DSOURCE=<file> -DTARGET=<file> -DSTAMP=<file> -P CopyOwnedFile.cmake

foreach(name SOURCE TARGET STAMP)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "CopyOwnedFile.cmake: ${name} is not given")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/BuildOwnedFile.cmake)

file(SHA256 "${SOURCE}" source_digest)
# A copy equal to the source holds nothing of a person's: the build's own,
# whether or not a stamp says so yet.
if(EXISTS "${TARGET}")
  file(SHA256 "${TARGET}" target_digest)
  if(target_digest STREQUAL source_digest)
    velmora_build_wrote("${TARGET}" "${STAMP}" "${source_digest}")
    return()
  endif()
endif()
velmora_build_should_write("${TARGET}" "${STAMP}" "${source_digest}"
  "Delete it and build again to get a copy of ${SOURCE} there." copy)
if(NOT copy)
  return()
endif()
get_filename_component(target_folder "${TARGET}" DIRECTORY)
file(MAKE_DIRECTORY "${target_folder}")
file(COPY_FILE "${SOURCE}" "${TARGET}")
velmora_build_wrote("${TARGET}" "${STAMP}" "${source_digest}")
