set(_zel_carpeta_cmake ${CMAKE_CURRENT_LIST_DIR})

# zel_add_library(<name> [LINK <libs>...])
# Builds a static library from every source file of the calling folder (not its sub-folders).
function(zel_add_library name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _sources)
    set(_sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${_sources} "// empty library\n")
  endif()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
endfunction()

# zel_add_test_folder(<name> [GUI] [ESTACION] LINK <libs>...)
# One test program per folder; ctest runs each test suite as one process, or each test on its
# own with ZEL_TEST_INDIVIDUAL=1 (ZelPruebasPorGrupo.cmake). GUI tests get a
# QApplication on the offscreen platform. ESTACION: the tests copy the broadcaster template, which
# ctest builds first (fixture PlantillaEstacion).
function(zel_add_test_folder name)
  cmake_parse_arguments(ARG "GUI;ESTACION" "" "LINK" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE zel_testmain_gui zel_testsupport_gui Qt6::Widgets)
  else()
    target_link_libraries(${name} PRIVATE zel_testmain)
  endif()
  target_link_libraries(${name} PRIVATE zel_testsupport ${ARG_LINK})
  set(_propiedades TIMEOUT 300)
  if(ARG_ESTACION)
    add_dependencies(${name} zel_plantilla_estacion)
    list(APPEND _propiedades FIXTURES_REQUIRED PlantillaEstacion)
  endif()
  list(JOIN _propiedades " " _textoPropiedades)
  set(_incluir ${CMAKE_CURRENT_BINARY_DIR}/${name}_pruebas.cmake)
  file(GENERATE OUTPUT ${_incluir} CONTENT
       "include(\"${_zel_carpeta_cmake}/ZelPruebasPorGrupo.cmake\")
zel_registrar_pruebas(\"$<TARGET_FILE:${name}>\" \"${CMAKE_CURRENT_BINARY_DIR}\"
                      \"${CMAKE_CURRENT_BINARY_DIR}/${name}_lista.txt\" ${_textoPropiedades})
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_incluir})
endfunction()
