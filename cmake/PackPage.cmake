# Packs a page folder into the program's page archive, but never over an
# archive the build did not make: a person's own page survives every build.
#
#   cmake -DPACKER=<velmora-pack> -DSETTINGS=<velmora.conf> -DPAGE=<folder>
#         -DARCHIVE=<velmora-source.dat> -DSTAMP=<file> -P PackPage.cmake
#
# STAMP remembers what the build packed last: a digest of its inputs (the
# page's files, the settings file and the packer) and a digest of the archive
# it wrote. The archive is packed when it is missing, or when it is still the
# one the build wrote and the inputs have changed since. Any other archive is
# left as it is.

foreach(name PACKER SETTINGS PAGE ARCHIVE STAMP)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "PackPage.cmake: ${name} is not given")
  endif()
endforeach()

file(GLOB_RECURSE page_files RELATIVE "${PAGE}" "${PAGE}/*")
list(SORT page_files)
set(inputs "")
foreach(file IN LISTS page_files)
  file(SHA256 "${PAGE}/${file}" digest)
  string(APPEND inputs "page ${file} ${digest}\n")
endforeach()
file(SHA256 "${SETTINGS}" digest)
string(APPEND inputs "settings ${digest}\n")
file(SHA256 "${PACKER}" digest)
string(APPEND inputs "packer ${digest}\n")
string(SHA256 inputs_digest "${inputs}")

set(packed_inputs "")
set(packed_archive "")
if(EXISTS "${STAMP}")
  file(STRINGS "${STAMP}" stamp_lines)
  foreach(line IN LISTS stamp_lines)
    if(line MATCHES "^inputs ([0-9a-f]+)$")
      set(packed_inputs "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^archive ([0-9a-f]+)$")
      set(packed_archive "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()

if(EXISTS "${ARCHIVE}")
  file(SHA256 "${ARCHIVE}" archive_digest)
  if(NOT archive_digest STREQUAL packed_archive)
    if(NOT inputs_digest STREQUAL packed_inputs)
      message(STATUS "${ARCHIVE} was not packed by this build: left as it is. "
                     "Delete it and build again to get ${PAGE} packed there.")
    endif()
    return()
  endif()
  if(inputs_digest STREQUAL packed_inputs)
    return()
  endif()
endif()

get_filename_component(archive_folder "${ARCHIVE}" DIRECTORY)
file(MAKE_DIRECTORY "${archive_folder}")
message(STATUS "Packing ${PAGE} into ${ARCHIVE}")
execute_process(COMMAND "${PACKER}" "${SETTINGS}" "${PAGE}" "${ARCHIVE}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Packing ${PAGE} failed")
endif()
file(SHA256 "${ARCHIVE}" archive_digest)
file(WRITE "${STAMP}" "inputs ${inputs_digest}\narchive ${archive_digest}\n")
