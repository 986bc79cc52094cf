# SPDX-License-Identifier: GPL-3.0-or-later
# `format` brings the C++ files git tracks to .clang-format; `format-check` only reports the
# lines that are off (scripts/test runs the same check).
add_custom_target(format
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/format
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Formatting the C++ files with clang-format"
    VERBATIM)
add_custom_target(format-check
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/format --check
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Checking the C++ files against .clang-format"
    VERBATIM)
