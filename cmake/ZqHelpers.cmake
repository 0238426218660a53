# zq_sources(VAR DIR...) collects the C and C++ sources of the given folders; new files are
# picked up at the next build without editing any CMakeLists.
function(zq_sources out)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND all ${found})
  endforeach()
  if(NOT all)
    # A library whose folder holds no source yet still builds, empty.
    set(empty ${CMAKE_BINARY_DIR}/zq_empty.cpp)
    if(NOT EXISTS ${empty})
      file(WRITE ${empty} "// no sources yet\n")
    endif()
    set(all ${empty})
  endif()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# zq_test(NAME SOURCES... LIBS ...) builds one GoogleTest program and registers its tests.
function(zq_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # The header-only helpers every suite may use (temporary folders, texts).
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE
    ZQ_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZQ_BINARY_DIR="${CMAKE_BINARY_DIR}"
    ZQ_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "STEP203ZQ_DIR=${CMAKE_BINARY_DIR}/home/")
endfunction()

# zq_shared_libraries_depend_on(FILE) makes every shared library of the project link again when
# FILE changes (a file that their link options name).
function(zq_shared_libraries_depend_on file)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "SHARED_LIBRARY")
        set_property(TARGET ${t} APPEND PROPERTY LINK_DEPENDS ${file})
      endif()
    endforeach()
  endwhile()
endfunction()
