# Packs a page folder into the program's page archive, but never over an
# archive the build did not make: a person's own page survives every build.
#
#   cmake -DPACKER=<velmora-pack> -DSETTINGS=<velmora.conf> -DPAGE=<folder>
#         -DARCHIVE=<velmora-source.dat> -DSTAMP=<file> -P PackPage.cmake
#
# The inputs are the page's files, the settings file (its pass phrase) and the
# packer; see BuildOwnedFile.cmake for when the archive is packed.

foreach(name PACKER SETTINGS PAGE ARCHIVE STAMP)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "PackPage.cmake: ${name} is not given")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/BuildOwnedFile.cmake)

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

velmora_build_should_write("${ARCHIVE}" "${STAMP}" "${inputs_digest}"
  "Delete it and build again to get ${PAGE} packed there." pack)
if(NOT pack)
  return()
endif()

get_filename_component(archive_folder "${ARCHIVE}" DIRECTORY)
file(MAKE_DIRECTORY "${archive_folder}")
message(STATUS "Packing ${PAGE} into ${ARCHIVE}")
execute_process(COMMAND "${PACKER}" "${SETTINGS}" "${PAGE}" "${ARCHIVE}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Packing ${PAGE} failed")
endif()
velmora_build_wrote("${ARCHIVE}" "${STAMP}" "${inputs_digest}")
