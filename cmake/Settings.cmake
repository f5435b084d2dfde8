# The build-time settings reach the code through one generated header,
# compiled into a small library per variant: the shipped launcher gets the
# cache values, the test launcher and unit tests get the local test server's.

# The launcher speaks HTTPS only: a manifest fetched in the clear could be
# altered on the way, and with it every file it names.
function(sns_require_https manifest_url)
  if(NOT manifest_url MATCHES "^https://[^/]")
    message(FATAL_ERROR "SNS_MANIFEST_URL must be an https:// URL, not \"${manifest_url}\"")
  endif()
endfunction()

function(sns_settings_library target manifest_url tls_ca publisher codesign_ca)
  sns_require_https("${manifest_url}")
  set(SNS_GEN_MANIFEST_URL "${manifest_url}")
  set(SNS_GEN_TLS_CA_FILE "${tls_ca}")
  set(SNS_GEN_CODESIGN_PUBLISHER "${publisher}")
  set(SNS_GEN_CODESIGN_CA_FILE "${codesign_ca}")
  set(SNS_GEN_VERSION "${PROJECT_VERSION}")
  # Only the test variants (named *_test*) read test settings from the environment.
  if(target MATCHES "_test")
    set(SNS_GEN_TEST_SETTINGS true)
  else()
    set(SNS_GEN_TEST_SETTINGS false)
  endif()
  set(dir "${CMAKE_BINARY_DIR}/generated/${target}")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/BuildSettings.h.in" "${dir}/GeneratedSettings.h" @ONLY)
  add_library(${target} STATIC "${PROJECT_SOURCE_DIR}/runtime/BuildSettings.cpp")
  target_include_directories(${target} PRIVATE "${dir}" PUBLIC "${PROJECT_SOURCE_DIR}")
endfunction()

# The shipped launcher's settings, the test launcher's, and on Windows those
# of the test launcher that trusts the system store.
macro(sns_settings_libraries)
  sns_settings_library(sns_settings
    "${SNS_MANIFEST_URL}" "${SNS_TLS_CA_FILE}" "${SNS_CODESIGN_PUBLISHER}" "${SNS_CODESIGN_CA_FILE}")
  # A Windows program under Wine sees the host's files on drive Z:.
  if(WIN32 AND CMAKE_HOST_UNIX)
    set(test_fixtures "Z:${SNS_FIXTURES_DIR}")
  else()
    set(test_fixtures "${SNS_FIXTURES_DIR}")
  endif()
  sns_settings_library(sns_settings_test
    "https://localhost:${SNS_TEST_PORT}/update/manifest.json"
    "${test_fixtures}/tls/ca.pem"
    "Orlune"
    "${test_fixtures}/codesign/ca.pem")
  # The Windows test launcher trusts what the system store of its Wine prefix
  # trusts, as the shipped launcher does: each end-to-end test puts the test
  # roots into its own prefix's store (tests/helpers/trust-ca).
  if(WIN32)
    sns_settings_library(sns_settings_test_system
      "https://localhost:${SNS_TEST_PORT}/update/manifest.json" "" "Orlune" "")
  endif()
endmacro()
