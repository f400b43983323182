# Fails when an #include of src/ goes upward across the layers of the client:
#   state (src/state, src/engine/api) -> core -> data -> services -> kit -> routers/provider
#   -> pages (src/app/pages) -> features -> shell -> app root.
# A layer includes only its own layer and those below it. The UI kit is stricter still: it
# includes only itself, src/state and a few plain helpers (KIT_HELPERS). A feature folder
# (home/page/<feature>/, settings/, login/, printer/, upgrade/) never includes a sibling feature:
# what two features share lives in src/app/pages, and a page opens another by its route.
# Crossings that must exist are listed in ALLOWED with their reason.
#
#   cmake -DSOURCE_DIR=<repo>/src -P check_layers.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layering: pass -DSOURCE_DIR=<repo>/src")
endif()
# A relative path is taken from the working folder; a folder that is not there reads nothing.
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "layering: ${SOURCE_DIR} is no folder")
endif()

set(LAYER_NAMES state core data services kit routers pages features shell root)

# First match wins; paths are relative to src/. Every file of src/app needs a layer, so a new
# folder is placed on purpose.
set(LAYER_RULES
  "^app/(main\\.cpp|app_main\\.|mo_account_app\\.|first_screens\\.|routers/(mo_routes|home_router|setting_router|login_router|statistic_router)\\.)@root"
  # The window's own pages (home with its tabs, splash, loading, web view) may know features.
  "^app/shell/@shell"
  "^(state|engine/api)/@state"
  "^app/util/(mo_date_utils|money_text|string_extension|utils|device|version_utils|toast|other_utils)\\.@core"
  "^app/util/operation_log/operation_log(_codec|_service)?\\.@core"
  "^app/(common|net|generated)/@core"
  "^app/(data|home/provider)/@data"
  "^app/util/@services"
  "^app/widgets/@kit"
  "^app/(routers|provider)/@routers"
  "^app/pages/@pages"
  "^app/(login|home|settings|printer|upgrade)/@features")

# The feature a path of the features layer belongs to; empty for any other path.
function(feature_of path out_var)
  if(path MATCHES "^app/home/page/([a-z_]+)/")
    set(${out_var} "home/page/${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(path MATCHES "^app/(login|settings|printer|upgrade)/")
    set(${out_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out_var} "" PARENT_SCOPE)
  endif()
endfunction()

# What the kit may include besides itself and src/state: plain helpers with no app behind them.
set(KIT_HELPERS
  app/common/clock.h
  app/common/decimal.h
  app/util/money_text.h
  app/common/time_filter_type.h
  app/common/asset_locator.h
  app/util/refresh_throttle.h
  app/util/mo_date_utils.h
  app/util/toast.h
  app/util/other_utils.h)

# file regex @ include regex @ why the crossing is needed
set(ALLOWED
  "^app/generated/json/[a-z_]+_models_json\\.cpp$@^app/(data|home/provider)/@model registry: each area registers its models with the core JSON registry")

function(layer_of path out_var)
  foreach(rule IN LISTS LAYER_RULES)
    string(REPLACE "@" ";" parts "${rule}")
    list(GET parts 0 pattern)
    list(GET parts 1 name)
    if(path MATCHES "${pattern}")
      list(FIND LAYER_NAMES ${name} rank)
      set(${out_var} ${rank} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out_var} -1 PARENT_SCOPE)
endfunction()

function(allowed file inc out_var)
  foreach(entry IN LISTS ALLOWED)
    string(REPLACE "@" ";" parts "${entry}")
    list(GET parts 0 file_re)
    list(GET parts 1 inc_re)
    if(file MATCHES "${file_re}" AND inc MATCHES "${inc_re}")
      set(${out_var} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out_var} FALSE PARENT_SCOPE)
endfunction()

string(JOIN " -> " ORDER_TEXT ${LAYER_NAMES})
string(JOIN ", " KIT_HELPERS_TEXT ${KIT_HELPERS})
file(GLOB_RECURSE FILES RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/app/*.h" "${SOURCE_DIR}/app/*.cpp"
  "${SOURCE_DIR}/state/*.h" "${SOURCE_DIR}/state/*.cpp"
  "${SOURCE_DIR}/engine/api/*.h" "${SOURCE_DIR}/engine/api/*.cpp")
list(SORT FILES)

set(failures 0)
set(checked 0)
foreach(file IN LISTS FILES)
  layer_of("${file}" from)
  if(from EQUAL -1)
    message(NOTICE "layering: src/${file} lies in no layer: add its folder to LAYER_RULES")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  list(GET LAYER_NAMES ${from} from_name)
  get_filename_component(dir "${file}" DIRECTORY)
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" inc "${line}")
    # Includes name paths under src/app or src/; a bare name is the file's own folder.
    if(EXISTS "${SOURCE_DIR}/app/${inc}")
      set(target "app/${inc}")
    elseif(EXISTS "${SOURCE_DIR}/${inc}")
      set(target "${inc}")
    elseif(EXISTS "${SOURCE_DIR}/${dir}/${inc}")
      set(target "${dir}/${inc}")
    elseif(inc MATCHES "(\\.moc|_values\\.h)$|^moc_")
      continue()  # generated at build time (moc, build settings)
    else()
      message(NOTICE "layering: src/${file} includes \"${inc}\", which is no file of src/")
      math(EXPR failures "${failures} + 1")
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    allowed("${file}" "${target}" ok)
    if(ok)
      continue()
    endif()
    layer_of("${target}" to)
    if(from_name STREQUAL "kit")
      if(NOT target MATCHES "^(app/widgets|state)/" AND NOT target IN_LIST KIT_HELPERS)
        message(NOTICE "layering: src/${file} includes \"${inc}\": the UI kit includes only widgets/, "
                           "src/state and the plain helpers (${KIT_HELPERS_TEXT}); reach the app through KitHooks")
        math(EXPR failures "${failures} + 1")
      endif()
      continue()
    endif()
    if(to GREATER from)
      list(GET LAYER_NAMES ${to} to_name)
      message(NOTICE "layering: src/${file} includes \"${inc}\": ${from_name} may not include ${to_name} "
                         "(includes go down only: ${ORDER_TEXT})")
      math(EXPR failures "${failures} + 1")
    elseif(from_name STREQUAL "features")
      feature_of("${file}" from_feature)
      feature_of("${target}" to_feature)
      if(to_feature AND NOT to_feature STREQUAL from_feature)
        message(NOTICE "layering: src/${file} includes \"${inc}\": the feature ${from_feature} may not include "
                           "the sibling feature ${to_feature} (move the shared part to src/app/pages, open a page by its route)")
        math(EXPR failures "${failures} + 1")
      endif()
    endif()
  endforeach()
endforeach()

list(LENGTH FILES file_count)
if(file_count EQUAL 0)
  message(FATAL_ERROR "layering: read no file under ${SOURCE_DIR}/app, state or engine/api")
endif()
if(failures GREATER 0)
  message(FATAL_ERROR "layering: ${failures} include(s) against the layers")
endif()
message(STATUS "layering: ${file_count} files, ${checked} includes, all downward")
