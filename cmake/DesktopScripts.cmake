# Scripts that drive the real client on a private X display (Xvfb, xcb, Qt
# Quick's renderer as the client picks it) with the harness of
# tests/e2e/desktop.py: the end-to-end tests (tests/e2e) and the window
# benchmark (bench/window). What they share: their environment, the Python
# they run with, and the time a script gets.

# The tests' environment without its Qt settings: the harness gives the
# client the xcb platform and the default backend.
set(MAVELO_E2E_ENV ${MAVELO_TEST_ENV})
list(FILTER MAVELO_E2E_ENV EXCLUDE REGEX "^QT_")

# How CTest schedules a script: as one of the displays the resource spec file
# allows at once (tests/e2e/CMakeLists.txt), as two of its -j slots, and the
# longest first: CTest starts the highest COST first, and a script's budget
# (mavelo_desktop_timeout, its steps) is its cost, on every run (CTest never
# replaces a cost set here with the times it measured). The scripts are the longest
# chain of the suite: ./test.sh starts them as soon as the client is built.
set(MAVELO_E2E_TEST_PROPERTIES RESOURCE_GROUPS "e2e:1" PROCESSORS 2)

# The time a script gets is a budget for each of its steps (its STEPS), plus
# one for the displays and programs it starts. With eight end-to-end tests
# at once beside stress-ng --cpu 16 and other builds (load 45 on 8 threads),
# steps took up to 205 s and a script up to 140 s a step on average: four
# minutes a step. A step that hangs is caught by its own waits (a minute
# each, longer on the clock as the machine gets busier, see
# desktop.Deadline).
set(MAVELO_E2E_STEP_SECONDS 240)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The harness finds the client's controls over AT-SPI with python3-dbus, a
# package of the system's Python: a Python of its own earlier on the PATH (as
# pyenv puts there) does not import it, so the scripts run with the first of
# these that does.
set(MAVELO_E2E_PYTHON "")
foreach(python IN ITEMS ${Python3_EXECUTABLE} /usr/bin/python3)
    execute_process(COMMAND ${python} -c "import dbus" RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(NOT failed)
        set(MAVELO_E2E_PYTHON ${python})
        break()
    endif()
endforeach()
if(NOT MAVELO_E2E_PYTHON)
    message(WARNING "No Python imports dbus (python3-dbus, see tools/install-deps.sh): the end-to-end tests will fail")
    set(MAVELO_E2E_PYTHON ${Python3_EXECUTABLE})
endif()

# mavelo_desktop_timeout(<script path> <out-var>): the seconds the script gets.
function(mavelo_desktop_timeout script out)
    get_filename_component(dir ${script} DIRECTORY)
    get_filename_component(module ${script} NAME_WE)
    execute_process(
        COMMAND ${MAVELO_E2E_PYTHON} -B -c
                "import sys; sys.path.insert(0, sys.argv[1]); print(len(__import__(sys.argv[2]).STEPS))"
                ${dir} ${module}
        OUTPUT_VARIABLE steps OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_VARIABLE error RESULT_VARIABLE failed)
    if(failed OR NOT steps MATCHES "^[1-9][0-9]*$")
        message(FATAL_ERROR "cannot count the steps of ${script}: ${error}")
    endif()
    math(EXPR seconds "(${steps} + 1) * ${MAVELO_E2E_STEP_SECONDS}")
    set(${out} ${seconds} PARENT_SCOPE)
endfunction()
