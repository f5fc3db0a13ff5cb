/*
 * Turns one parsed HTTP request into a reply. The entry points check the caller first; then the
 * suggestion routes get the first look, and after them a chain of comparisons on method and target
 * picks a handler, with 404 when nothing matches. Handlers with a JSON body read it into a record,
 * answer with an error or a plain ok false when it does not parse, and otherwise act on the hook,
 * the settings or the window. The state reply can also be had through a second entry point that
 * takes the application state as const, and each thread keeps the last text it wrote for it.
 */
#include "desktop/service/router.hpp"
#include "desktop/service/suggest_routes.hpp"
#include "core/text.hpp"

#include <array>
#include <optional>

#include "core/converter.hpp"
#include "core/encoding.hpp"
#include "core/phonetic.hpp"
#include "core/remington.hpp"
#include "desktop/document/docx_convert.hpp"
#include "desktop/settings/appearance.hpp"
#include "desktop/fonts/font_apply.hpp"
#include "desktop/fonts/font_catalog.hpp"
#include "desktop/settings/json_reader.hpp"
#include "desktop/settings/persistence.hpp"
#include "desktop/settings/program_status.hpp"
#include "desktop/settings/preferences.hpp"
#include "hook/win32_hook.hpp"
#include "desktop/product/product.hpp"
#include "desktop/ui/settings_window/settings_window_control.hpp"

namespace quillmark {

using nlohmann::ordered_json;

namespace {

constexpr std::string_view JSON_CONTENT_TYPE = "application/json; charset=utf-8";

// Content-Type has to stay first: the document reply overwrites headers[0].second to change the
// media type while keeping the cross-origin headers behind it.
HttpHeaders json_headers() {
  return {{"Content-Type", std::string(JSON_CONTENT_TYPE)},
          {"Access-Control-Allow-Origin", "*"},
          {"Access-Control-Allow-Methods", "GET, POST, OPTIONS"},
          {"Access-Control-Allow-Headers", "Content-Type"}};
}

// Ad-hoc replies: their members are written in ascending byte order of the names.
HttpResponse ok_reply(bool ok) { return json_response(ordered_json{{"ok", ok}}, 200); }
HttpResponse error_reply(std::string text, unsigned status) {
  return json_response(ordered_json{{"error", std::move(text)}}, status);
}

TypingConfig current_config(const AppState& state) { return state.hook.get_config(); }

// --- request records ---

struct WindowMoveRequest {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
};

// The reader requires width, height and radius; center and dpr may be left out of the body and
// then keep the values set here.
struct WindowFrameRequest {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t radius = 0;
  bool center = false;
  float dpr = 1.0f;  // default_dpr
};

// An absent member leaves its setting alone: a body with only auto_apply_to_apps changes the
// switch and selects no font.
struct FontSelectRequest {
  std::optional<std::string> font_name;
  std::optional<bool> auto_apply_to_apps;
};

struct ConvertRequest {
  std::string input;
  FontEncoding source = FontEncoding::Unicode;
  FontEncoding target = FontEncoding::Unicode;
};

// The reader requires all four members, so the values set here are not defaults that a request can
// fall back on.
struct PreviewRequest {
  std::string raw_input;
  InputLayout layout = InputLayout::Phonetic;
  FontEncoding encoding = FontEncoding::Unicode;
  bool odia_numerals = true;
};

// Each member is named twice, in the list handed to read_record and in the lambda that fills the
// record; the two have to be kept in step when a member is added or renamed. The same holds for
// the readers below.
std::expected<WindowMoveRequest, std::string> read_window_move(std::string_view text) {
  return read_record<WindowMoveRequest>(text, {"dx", "dy"}, [](RecordReader& r, WindowMoveRequest& m) {
    r.required("dx", m.dx).required("dy", m.dy);
  });
}

std::expected<WindowFrameRequest, std::string> read_window_frame(std::string_view text) {
  return read_record<WindowFrameRequest>(
      text, {"width", "height", "radius", "center", "dpr"}, [](RecordReader& r, WindowFrameRequest& f) {
        r.required("width", f.width)
            .required("height", f.height)
            .required("radius", f.radius)
            .optional("center", f.center)
            .optional("dpr", f.dpr);
      });
}

std::expected<FontSelectRequest, std::string> read_font_select(std::string_view text) {
  return read_record<FontSelectRequest>(text, {"font_name", "auto_apply_to_apps"},
                                        [](RecordReader& r, FontSelectRequest& s) {
                                          // The byte limit on the name is applied here, by the
                                          // reader; font_select makes no length check of its own.
                                          r.optional("font_name", s.font_name, MAX_FONT_NAME_BYTES)
                                              .optional("auto_apply_to_apps", s.auto_apply_to_apps);
                                        });
}

std::expected<ConvertRequest, std::string> read_convert(std::string_view text) {
  return read_record<ConvertRequest>(text, {"input", "source", "target"}, [](RecordReader& r, ConvertRequest& c) {
    r.required("input", c.input).required("source", c.source).required("target", c.target);
  });
}

std::expected<PreviewRequest, std::string> read_preview(std::string_view text) {
  return read_record<PreviewRequest>(text, {"raw_input", "layout", "encoding", "odia_numerals"},
                                     [](RecordReader& r, PreviewRequest& p) {
                                       r.required("raw_input", p.raw_input)
                                           .required("layout", p.layout)
                                           .required("encoding", p.encoding)
                                           .required("odia_numerals", p.odia_numerals);
                                     });
}

// --- routes ---

HttpResponse page_reply() {
  return HttpResponse{200, {{"Content-Type", "text/html; charset=utf-8"}}, std::string(index_html())};
}

// The font's bytes are copied into the reply. Like the page itself, it goes out without the
// cross-origin headers that the JSON replies carry.
HttpResponse page_font_reply(const PageFont& font) {
  return HttpResponse{200,
                      {{"Content-Type", std::string(font.content_type)},
                       {"Cache-Control", std::string(PAGE_FONT_CACHE_CONTROL)}},
                      std::string(font.bytes)};
}

// An indent of -1 puts everything on one line without spaces. Invalid UTF-8, for instance in the
// setup path, becomes the replacement character; the default handler would throw instead.
std::string compact_json(const ordered_json& j) { return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace); }

// Everything the state reply is written from; equal inputs give the same bytes.
struct StateReplyInputs {
  std::string setup_file_path;
  TypingConfig config;
  UiAppearanceConfig appearance;
  FontCatalogReplyParts fonts;
  HookHealth hook = HookHealth::Running;
  // Decides whether the text written last may be sent again. If state_body took a changing value
  // from outside this record, the change would go unnoticed here and the old text would be sent
  // on, so such a value has to become a member first.
  friend bool operator==(const StateReplyInputs&, const StateReplyInputs&) = default;
};

// The members that never change come first, serialised once for the setup path; the
// font catalog (by far the largest member) comes serialised from its owner. The bytes
// are those of the document.
std::string state_body(const StateReplyInputs& in) {
  // ordered_json keeps the order of insertion, so the members reach the page in the order of these
  // lines.
  ordered_json constants;
  constants["version"] = VERSION;
  constants["build_number"] = BUILD_NUMBER;
  constants["build_tag"] = BUILD_TAG;
  constants["exe_filename"] = EXE_FILENAME;
  constants["setup_filename"] = SETUP_FILENAME;
  constants["setup_file_path"] = in.setup_file_path;
  constants["dictionary_version"] = DICTIONARY_VERSION;
  std::string body = compact_json(constants);
  // The object is left open so that the remaining members can be appended as text, and the last
  // append closes it again. It already holds members at this point, which is why the next piece
  // can start with a comma.
  body.pop_back();  // the closing brace
  const std::string appearance = compact_json(appearance_to_json(in.appearance));
  body.reserve(body.size() + appearance.size() + 256);
  // This repeats by hand the members and order of typing_config_json; a change to one needs the
  // same change in the other, or the state route and the config route disagree. The names are
  // appended between quotes without escaping, so they must not contain a quote or a backslash.
  body += ",\"config\":{\"enabled\":";
  body += in.config.enabled ? "true" : "false";
  body += ",\"layout\":\"";
  body += input_layout_json_name(in.config.layout);
  body += "\",\"encoding\":\"";
  body += font_encoding_json_name(in.config.encoding);
  body += "\",\"odia_numerals\":";
  body += in.config.odia_numerals ? "true" : "false";
  body += "},\"appearance\":";
  body += appearance;
  body += ",\"fonts\":";
  append_font_catalog_json(body, in.fonts);
  body += ",\"hook\":\"";
  body += hook_health_name(in.hook);
  body += "\"}";
  return body;
}

// The page polls this route many times a second: the reply is written again only when
// something it holds has changed (the configuration, the appearance, the fonts or a
// scan, the hook's health), which costs a look at each, and is otherwise the text written last. Each
// serving thread keeps its own.
HttpResponse state_reply(const AppState& state) {
  // Being per thread, the pair needs no lock. After a change each thread writes its own text anew
  // the next time it serves this route.
  thread_local std::optional<StateReplyInputs> written_for;
  thread_local std::string written;
  try {
    // Everything is gathered into one record first, and both the comparison and the text use that
    // record. A setting changed in the meantime is picked up by the next poll and cannot leave a
    // text filed under inputs it was not written from.
    StateReplyInputs in{state.setup_file_path, current_config(state), get_appearance(), font_catalog_reply_parts(),
                        hook_health()};
    if (!written_for || *written_for != in) {
      // The text comes before the key, because the next line moves the record away and state_body
      // would then read an emptied one.
      written = state_body(in);
      written_for = std::move(in);
    }
  } catch (...) {
    // Without a key the next poll has to write the text again. This poll is answered with an empty
    // object and still with status 200.
    written_for.reset();
    return json_text_response("{}", 200);
  }
  return json_text_response(written, 200);
}

// GET /api/fonts passes false and POST /api/fonts/rescan passes true; both answer with the whole
// catalog.
HttpResponse fonts_reply(bool force_rescan) { return json_response(font_catalog_to_json(get_font_catalog(force_rescan)), 200); }

// A body that does not parse is answered like a missing window: nothing was done.
HttpResponse window_frame(std::string_view body, RequesterProcess requester) {
  auto request = read_window_frame(body);
  if (!request) return ok_reply(false);
  return ok_reply(apply_settings_window_frame(request->width, request->height, request->radius, request->center,
                                              request->dpr, requester));
}

HttpResponse window_move(std::string_view body, RequesterProcess requester) {
  auto request = read_window_move(body);
  if (!request) return ok_reply(false);
  return ok_reply(move_settings_window_by(request->dx, request->dy, requester));
}

HttpResponse font_select(std::string_view body, const AppState& state) {
  auto request = read_font_select(body);
  if (!request) return error_reply(request.error(), 400);
  // Set before the font is selected, so that a request carrying both members selects its font with
  // the new switch already in force.
  if (request->auto_apply_to_apps) set_auto_apply_to_apps(*request->auto_apply_to_apps);
  SystemFontCatalog catalog;
  // Without a name the catalog is fetched without forcing a rescan, and the typing encoding stays
  // as it is.
  if (!request->font_name) {
    catalog = get_font_catalog(false);
  } else {
    auto [encoding, updated] = select_and_sync_font(*request->font_name);
    catalog = std::move(updated);
    // A selection that yields an encoding also switches typing to it. The current config is read,
    // changed in this one member and handed back whole, so the layout, the numerals and the
    // enabled switch keep their values.
    if (encoding) {
      TypingConfig config = state.hook.get_config();
      config.encoding = *encoding;
      state.hook.update_config(config);
    }
  }
  ordered_json reply;  // "config" sorts before "fonts"
  // Asked from the hook again, after any update above, so that the reply shows the config in force
  // and not the one from before the selection.
  reply["config"] = typing_config_json(current_config(state));
  reply["fonts"] = font_catalog_to_json(catalog);
  return json_response(reply, 200);
}

HttpResponse appearance(std::string_view body) {
  auto config = parse_ui_appearance_config(body);
  if (!config) return error_reply(config.error(), 400);
  // One save, whose outcome is the reply. The windows follow the change either way:
  // only the file missed it.
  auto saved = save_and_set_appearance(*config);
  if (!saved) return error_reply("the appearance was not saved: " + saved.error(), 500);
  return json_response(appearance_to_json(*config), 200);
}

HttpResponse preferences(std::string_view body) {
  auto record = parse_preferences(body);
  if (!record) return error_reply(record.error(), 400);
  auto saved = save_and_set_preferences(*record);
  if (!saved) return error_reply("the preferences were not saved: " + saved.error(), 500);
  // Built from the record that was parsed and saved, not from the request's text, so the page gets
  // back the values as they were understood.
  return json_response(preferences_to_json(*record), 200);
}

// "Always off in this program": the program the user was in before coming here.
HttpResponse program_in_front_off() {
  // This route reads no body, so a refusal before the save is a 409 and not a 400: what stands in
  // the way is the present state, not the form of the request.
  const std::optional<std::string> path = program_in_front_path();
  if (!path) return error_reply("no program in front to add", 409);
  auto record = with_program_off(get_preferences(), *path);
  if (!record) return error_reply(record.error(), 409);
  auto saved = save_and_set_preferences(*record);
  if (!saved) return error_reply("the preferences were not saved: " + saved.error(), 500);
  return json_response(preferences_to_json(*record), 200);
}

HttpResponse config(std::string_view body, const AppState& state) {
  auto config = read_typing_config(body);
  if (!config) return error_reply(config.error(), 400);
  // The hook is given the whole config from the body, unlike in font_select, which changes only
  // the encoding of the current one.
  state.hook.update_config(*config);
  return json_response(typing_config_json(*config), 200);
}

HttpResponse toggle(const AppState& state) {
  // The reply uses what the toggle itself returned; a separate read afterwards could already show
  // a later change.
  const bool enabled = state.hook.toggle_enabled();
  return json_response(ordered_json{{"enabled", enabled}}, 200);
}

HttpResponse convert(std::string_view body) {
  auto request = read_convert(body);
  if (!request) return error_reply(request.error(), 400);
  // The result is already JSON text here. Passing that text through json_response would serialise
  // it a second time, as one quoted string.
  return json_text_response(conversion_result_to_json(convert_batch(request->input, request->source, request->target)),
                            200);
}

}  // namespace

// The decoded value of one query parameter (percent escapes and '+' for a space), none
// when the target has no such parameter, an error text for a bad escape in it.
std::expected<std::optional<std::string>, std::string> query_parameter(std::string_view target,
                                                                       std::string_view name) {
  const std::size_t q = target.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view rest = target.substr(q + 1);
  // The first pair with the wanted name decides: asked for "from", the query "a=1&from=x&from=y"
  // gives "x". Names are compared as they were sent, without decoding, and a bad escape in another
  // parameter is not noticed.
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    // Advanced before the name is tested, so that the continue below goes on to the next pair
    // instead of seeing this one again.
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    const std::size_t eq = pair.find('=');
    // For a pair without '=' the position is npos and the substr is the whole pair. A bare "q"
    // therefore counts as present with an empty value, which is different from having no such
    // parameter.
    if (pair.substr(0, eq) != name) continue;
    const std::string_view raw = eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '+') {
        out += ' ';
      } else if (raw[i] != '%') {
        out += raw[i];
      } else {
        // Past the end the answer is -1, the same as for a character that is no hex digit, so a
        // cut-off "%4" is refused just like "%zz".
        auto hex = [&](std::size_t k) -> int {
          if (k >= raw.size()) return -1;
          const char c = raw[k];
          if (c >= '0' && c <= '9') return c - '0';
          if (c >= 'a' && c <= 'f') return c - 'a' + 10;
          if (c >= 'A' && c <= 'F') return c - 'A' + 10;
          return -1;
        };
        const int hi = hex(i + 1), lo = hex(i + 2);
        if (hi < 0 || lo < 0) return std::unexpected("bad escape in query parameter '" + std::string(name) + "'");
        // "%E0" gives 14 * 16 + 0 = 224, one byte. A longer UTF-8 character takes several escapes,
        // and nothing here checks that the bytes fit together; callers that need valid UTF-8 test
        // the result. The skip of 2 and the loop's own step pass over the whole escape.
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
      }
    }
    return std::optional<std::string>(std::move(out));
  }
  return std::nullopt;
}

namespace {

// The body is the document itself; the encodings and fonts come in the query. The
// reply is the converted document with its report in a header, or {"error": text}.
HttpResponse convert_document_reply(const HttpRequest& request) {
  // The value has two layers: the outer one fails on a bad escape, the inner one is empty when the
  // parameter is absent. Both, and an unknown encoding name, become an error text here, so each
  // use below needs a single test.
  auto encoding = [&](std::string_view name) -> std::expected<FontEncoding, std::string> {
    const auto value = query_parameter(request.target, name);
    if (!value) return std::unexpected(value.error());
    if (!*value) return std::unexpected("missing query parameter '" + std::string(name) + "'");
    const auto enc = parse_font_encoding(**value);
    if (!enc) return std::unexpected("unknown encoding in '" + std::string(name) + "'");
    return *enc;
  };
  const auto from = encoding("from");
  if (!from) return error_reply(from.error(), 400);
  const auto to = encoding("to");
  if (!to) return error_reply(to.error(), 400);
  // Unlike the encodings, the two fonts may be absent, and an absent font is treated the same as
  // an empty one.
  const auto font = query_parameter(request.target, "font");
  if (!font) return error_reply(font.error(), 400);
  const auto source_font = query_parameter(request.target, "source_font");
  if (!source_font) return error_reply(source_font.error(), 400);
  DocumentOptions options{*from, *to, font->value_or(""), source_font->value_or("")};
  // An empty target font, whether left out or sent as "font=", is picked for the target encoding
  // from the fonts in the catalog, without forcing a rescan.
  if (options.target_font.empty()) options.target_font = document_font_for(*to, get_font_catalog(false).all_fonts);
  // Tested after decoding, because escapes can form any byte: "%FF" is a well-formed escape but
  // its byte is not valid UTF-8.
  if (!is_valid_utf8(options.target_font) || !is_valid_utf8(options.source_font))
    return error_reply("font names must be UTF-8", 400);
  auto converted = quillmark::convert_document(request.body, options);
  if (!converted) return error_reply(converted.error(), 400);
  HttpHeaders headers = json_headers();
  // Replaces the JSON type in the first header with one chosen from the converted bytes. This has
  // to come before the return, which moves those bytes into the reply.
  headers[0].second = document_media_type(converted->bytes);
  headers.emplace_back("Access-Control-Expose-Headers", "X-Quillmark-Report");
  // ASCII only, as a header must be: the report's characters go as \u escapes.
  headers.emplace_back("X-Quillmark-Report",
                       ordered_json::parse(document_report_json(converted->report)).dump(-1, ' ', true));
  return HttpResponse{200, std::move(headers), std::move(converted->bytes)};
}

HttpResponse preview(std::string_view body) {
  auto request = read_preview(body);
  if (!request) return error_reply(request.error(), 400);
  // Any layout other than Remington is read as phonetic, and only that branch takes the numerals
  // choice. The Unicode text is the middle step: the encoded output is made from it and not from
  // the raw input, so both outputs come from one reading of the keys.
  std::string unicode = request->layout == InputLayout::Remington
                            ? remington_to_unicode(request->raw_input)
                            : phonetic_to_unicode(request->raw_input, request->odia_numerals);
  ordered_json reply;
  reply["unicode_output"] = unicode;
  reply["encoded_output"] = unicode_to_akruti(unicode, request->encoding);
  return json_response(reply, 200);
}

// host[:port] naming this service.
bool names_this_service(std::string_view authority, std::uint16_t port) {
  static constexpr std::array<std::string_view, 3> hosts = {"127.0.0.1", "localhost", "[::1]"};
  std::string suffix(1, ':');
  suffix += std::to_string(port);
  for (std::string_view host : hosts) {
    // The lengths are compared first, so both substr calls stay in range and nothing can follow
    // the port. For port 8080, "localhost:8080" has 9 + 5 = 14 characters and matches, while
    // "localhost:80801" has 15 and does not. Letter case is ignored in the host.
    if (authority.size() == host.size() + suffix.size() && ascii_iequals(authority.substr(0, host.size()), host) &&
        authority.substr(host.size()) == suffix)
      return true;
    // Without a port the default HTTP port is meant.
    if (port == 80 && ascii_iequals(authority, host)) return true;
  }
  return false;
}

}  // namespace

HttpResponse json_response(const ordered_json& value, unsigned status) {
  std::string body;
  try {
    // Font names come from the system and may hold invalid UTF-8: replace, never drop the reply.
    body = value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
  } catch (...) {
    // The status is kept, so a caller's 400 or 500 still goes out as such with the empty object.
    body = "{}";
  }
  return HttpResponse{status, json_headers(), std::move(body)};
}

HttpResponse json_text_response(std::string body, unsigned status) {
  return HttpResponse{status, json_headers(), std::move(body)};
}

ordered_json typing_config_json(const TypingConfig& config) {
  ordered_json j;
  j["enabled"] = config.enabled;
  j["layout"] = input_layout_json_name(config.layout);
  j["encoding"] = font_encoding_json_name(config.encoding);
  j["odia_numerals"] = config.odia_numerals;
  return j;
}

bool is_trusted_caller(const HttpRequest& request, std::uint16_t port) {
  auto hosts = request.header_values("Host");
  // Exactly one Host is needed: with none there is nothing to compare, and with two it would be
  // unclear which one counts.
  if (hosts.size() != 1 || !names_this_service(hosts.front(), port)) return false;
  auto origins = request.header_values("Origin");
  // Browsers send no Origin with an ordinary page load such as GET /, so its absence cannot be a
  // reason to refuse; the Host has already matched by then.
  if (origins.empty()) return true;
  if (origins.size() != 1) return false;
  std::string_view origin = origins.front();
  constexpr std::string_view scheme = "http://";
  return origin.size() > scheme.size() && ascii_iequals(origin.substr(0, scheme.size()), scheme) &&
         names_this_service(origin.substr(scheme.size()), port);
}

HttpResponse route_request(const HttpRequest& request, AppState& state) {
  const std::string& method = request.method;
  const std::string& target = request.target;
  std::string_view body = body_as_utf8(request.body);

  // Answered before the target is looked at, so an unknown path gets ok true as well, along with
  // the method and header lists that a browser's preflight asks for.
  if (method == "OPTIONS") return ok_reply(true);
  // An empty result means that no suggestion route matched, and the table below goes on. An error
  // from one of those routes is a reply like any other and ends the search here.
  if (auto reply = route_suggestions(request, state)) return std::move(*reply);
  if (method == "GET") {
    // These comparisons take the target whole, query included: "/api/state?x=1" is not equal to
    // "/api/state".
    if (target == "/" || target == "/index.html") return page_reply();
    if (target == "/api/state") return state_reply(state);
    if (target == "/api/fonts") return fonts_reply(false);
    if (target == "/api/preferences") return json_response(preferences_to_json(get_preferences()), 200);
    if (auto font = page_font(target)) return page_font_reply(*font);
  } else if (method == "POST") {
    const RequesterProcess requester = request.peer_process;
    if (target == "/api/window/frame") return window_frame(body, requester);
    if (target == "/api/window/drag") return ok_reply(drag_settings_window(requester));
    if (target == "/api/window/move") return window_move(body, requester);
    if (target == "/api/window/minimize") return ok_reply(minimize_settings_window(requester));
    if (target == "/api/window/close") return ok_reply(close_settings_window(requester));
    if (target == "/api/fonts/rescan") return fonts_reply(true);
    if (target == "/api/fonts/select") return font_select(body, state);
    if (target == "/api/appearance") return appearance(body);
    if (target == "/api/config") return config(body, state);
    if (target == "/api/preferences") return preferences(body);
    if (target == "/api/preferences/off-in-front") return program_in_front_off();
    if (target == "/api/toggle") return toggle(state);
    if (target == "/api/convert") return convert(body);
    // Matched with or without a query, so that a request lacking its parameters is told which one
    // is missing instead of getting a 404. The handler takes the whole request because it needs
    // the query and the body's raw bytes.
    if (target == "/api/convert-document" || target.starts_with("/api/convert-document?"))
      return convert_document_reply(request);
    if (target == "/api/preview-typing") return preview(body);
  }
  return error_reply("Not found", 404);
}

HttpResponse handle_request(const HttpRequest& request, AppState& state) {
  // Comes before the table, so OPTIONS requests and unknown paths are refused as well when Host or
  // Origin does not fit.
  if (!is_trusted_caller(request, state.port)) return error_reply("Forbidden", 403);
  return route_request(request, state);
}

std::optional<HttpResponse> handle_request_concurrently(const HttpRequest& request, const AppState& state) {
  // An empty result tells the caller that this request has to go through handle_request. For the
  // one target taken here the check and the reply are the same as there, and the two have to stay
  // alike.
  if (request.method != "GET" || request.target != "/api/state") return std::nullopt;
  if (!is_trusted_caller(request, state.port)) return error_reply("Forbidden", 403);
  return state_reply(state);
}

}  // namespace quillmark
