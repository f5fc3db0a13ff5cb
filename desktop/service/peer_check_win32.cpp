#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

#include "desktop/service/peer_check.hpp"

namespace quillmark {
namespace {

struct HandleCloser {
  void operator()(HANDLE h) const {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

std::optional<std::string> token_user_sid(HANDLE process) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return std::nullopt;
  const UniqueHandle token(raw);
  DWORD size = 0;
  GetTokenInformation(raw, TokenUser, nullptr, 0, &size);
  if (size == 0) return std::nullopt;
  std::vector<unsigned char> buffer(size);
  if (!GetTokenInformation(raw, TokenUser, buffer.data(), size, &size)) return std::nullopt;
  LPSTR text = nullptr;
  if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return std::nullopt;
  std::string sid(text);
  LocalFree(text);
  return sid;
}

ProcessOwner owner_of(DWORD process_id, HANDLE process) {
  ProcessOwner owner;
  if (process != nullptr) owner.user_sid = token_user_sid(process);
  if (DWORD session = 0; ProcessIdToSessionId(process_id, &session)) owner.session_id = session;
  return owner;
}

// The process owning the local end 127.0.0.1:peer_port of a connection to our_port.
std::optional<std::uint32_t> tcp_table_owner(std::uint16_t peer_port, std::uint16_t our_port) {
  std::vector<unsigned char> buffer;
  DWORD size = 0;
  DWORD status = ERROR_INSUFFICIENT_BUFFER;
  // The table may grow between the size query and the read: a few tries.
  for (int attempt = 0; attempt < 3 && status == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
    buffer.resize(size + 4096);
    size = static_cast<DWORD>(buffer.size());
    status = GetExtendedTcpTable(buffer.data(), &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_ALL, 0);
  }
  if (status != NO_ERROR) return std::nullopt;
  const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buffer.data());
  const DWORD loopback = htonl(INADDR_LOOPBACK);
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const MIB_TCPROW_OWNER_PID& row = table->table[i];
    if (row.dwLocalAddr != loopback || row.dwRemoteAddr != loopback) continue;
    if (ntohs(static_cast<u_short>(row.dwLocalPort)) != peer_port) continue;
    if (ntohs(static_cast<u_short>(row.dwRemotePort)) != our_port) continue;
    return row.dwOwningPid;
  }
  return std::nullopt;
}

// Wine (8) names no process in its TCP table (every row has the process 0) and builds
// the table from every socket of the host, seconds of work on a busy machine: there the
// owner can never be told, and the look-up is not made.
bool tcp_table_names_processes() {
  static const bool wine =
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return !wine;
}

}  // namespace

PeerFacts loopback_peer_facts(std::uint16_t peer_port, std::uint16_t our_port) {
  PeerFacts facts;
  if (!tcp_table_names_processes()) return facts;
  // Wine 8 gives every row the process 0: nothing is known then.
  const std::optional<std::uint32_t> owner = tcp_table_owner(peer_port, our_port);
  if (!owner || *owner == 0) return facts;
  facts.process_id = owner;
  const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, *facts.process_id));
  facts.owner = owner_of(*facts.process_id, process.get());
  return facts;
}

const ProcessOwner& own_process_owner() {
  static const ProcessOwner ours = owner_of(GetCurrentProcessId(), GetCurrentProcess());
  return ours;
}

}  // namespace quillmark
