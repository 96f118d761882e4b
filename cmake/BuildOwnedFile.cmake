# Files the build writes where a person may put their own instead: the
# program's settings and its page archive. A stamp remembers a digest of the
# inputs the build made the file from and a digest of what it wrote. The file
# is written when it is missing, or when it is still the one the build wrote
# and its inputs have changed since. Any other file is the person's and is
# left as it is, whatever changed.

# Sets `result` to TRUE when the build should write FILE now, its inputs
# having the digest INPUTS_DIGEST. A person's file that the build would
# otherwise have replaced is named in a message with HINT.
function(velmora_build_should_write FILE STAMP INPUTS_DIGEST HINT result)
  set(written_inputs "")
  set(written_file "")
  if(EXISTS "${STAMP}")
    file(STRINGS "${STAMP}" stamp_lines)
    foreach(line IN LISTS stamp_lines)
      if(line MATCHES "^inputs ([0-9a-f]+)$")
        set(written_inputs "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^(archive|file) ([0-9a-f]+)$")
        set(written_file "${CMAKE_MATCH_2}")
      endif()
    endforeach()
  endif()

  set(${result} TRUE PARENT_SCOPE)
  if(NOT EXISTS "${FILE}")
    return()
  endif()
  file(SHA256 "${FILE}" file_digest)
  if(NOT file_digest STREQUAL written_file)
    if(NOT INPUTS_DIGEST STREQUAL written_inputs)
      message(STATUS "${FILE} was not made by this build: left as it is. ${HINT}")
    endif()
    set(${result} FALSE PARENT_SCOPE)
  elseif(INPUTS_DIGEST STREQUAL written_inputs)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Remembers that the build has just written FILE from inputs INPUTS_DIGEST.
function(velmora_build_wrote FILE STAMP INPUTS_DIGEST)
  file(SHA256 "${FILE}" file_digest)
  file(WRITE "${STAMP}" "inputs ${INPUTS_DIGEST}\nfile ${file_digest}\n")
endfunction()
