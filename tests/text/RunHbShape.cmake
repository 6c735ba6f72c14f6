# Runs hb-shape (the build machine's, also for a cross build) on every run of
# every line of every case in CASES and writes its output to
# OUT/<name>.<run>.txt (runs counted through all lines), for the layout tests
# to compare with; they skip where these files are missing. A case's
# features and language go to every run.
#
#   cmake -DHB_SHAPE=... -DCASES=shaping-cases.txt -DOUT=folder -P RunHbShape.cmake
file(MAKE_DIRECTORY "${OUT}")
file(STRINGS "${CASES}" lines ENCODING UTF-8 REGEX "^[^#]")
foreach(line IN LISTS lines)
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 0 name)
  list(GET fields 1 font)
  list(GET fields 2 size)
  list(GET fields 3 features)
  list(GET fields 4 runs)
  list(GET fields 5 text)
  set(style "-")
  list(LENGTH fields count)
  if(count GREATER 6)
    list(GET fields 6 style)
  endif()
  if(runs STREQUAL "-")
    string(LENGTH "${text}" length)
    set(runs "0:${length}:ltr")
  endif()
  math(EXPR scale "${size} * 64")
  set(extra)
  if(NOT features STREQUAL "-")
    list(APPEND extra "--features=${features}")
  endif()
  if(NOT style STREQUAL "-")
    string(REPLACE "," ";" settings "${style}")
    foreach(setting IN LISTS settings)
      if(setting MATCHES "^language=(.*)$")
        list(APPEND extra "--language=${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  # Lines are separated by /, runs within a line by a comma.
  string(REPLACE "/" "," runs "${runs}")
  string(REPLACE "," ";" runs "${runs}")
  set(index 0)
  foreach(run IN LISTS runs)
    string(REPLACE ":" ";" parts "${run}")
    list(GET parts 0 offset)
    list(GET parts 1 length)
    list(GET parts 2 direction)
    # Byte offsets: CMake's strings are bytes.
    string(SUBSTRING "${text}" ${offset} ${length} piece)
    set(input "${OUT}/${name}.${index}.in")
    file(WRITE "${input}" "${piece}")
    # FreeType's functions at size * 64: units are 26.6 at that pixel size.
    execute_process(
      COMMAND "${HB_SHAPE}" --font-funcs=ft --no-glyph-names --utf8-clusters
              --font-size=${scale} --direction=${direction} ${extra}
              "--text-file=${input}" "${font}"
      OUTPUT_FILE "${OUT}/${name}.${index}.txt"
      RESULT_VARIABLE result ERROR_QUIET)
    if(NOT result EQUAL 0)
      # A missing font: no expectation, and the test skips.
      file(REMOVE "${OUT}/${name}.${index}.txt")
    endif()
    file(REMOVE "${input}")
    math(EXPR index "${index} + 1")
  endforeach()
endforeach()
