#pragma once
// The GET /api/state reply as a document built whole for each request, as it once was:
// what the reply written from kept serialisations must equal byte for byte, and what
// the benchmark measures it against.
#include <string>

#include "desktop/fonts/font_catalog.hpp"
#include "desktop/product/product.hpp"
#include "desktop/service/router.hpp"
#include "desktop/settings/appearance.hpp"
#include "desktop/settings/program_status.hpp"

namespace quillmark::testing_support {

inline std::string state_body_built_whole(const AppState& state) {
  nlohmann::ordered_json reply;
  reply["version"] = VERSION;
  reply["build_number"] = BUILD_NUMBER;
  reply["build_tag"] = BUILD_TAG;
  reply["exe_filename"] = EXE_FILENAME;
  reply["setup_filename"] = SETUP_FILENAME;
  reply["setup_file_path"] = state.setup_file_path;
  reply["dictionary_version"] = DICTIONARY_VERSION;
  reply["config"] = typing_config_json(state.hook.get_config());
  reply["appearance"] = appearance_to_json(get_appearance());
  reply["fonts"] = font_catalog_to_json(get_font_catalog(false));
  reply["hook"] = hook_health_name(hook_health());
  return json_response(reply, 200).body;
}

}  // namespace quillmark::testing_support
