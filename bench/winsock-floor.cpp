// The least a Windows HTTP server can do per request: blocking sockets, a
// thread per connection, one recv and one send per keep-alive request, and
// a fixed 4,000-byte page. Run under Wine beside the Windows host, it shows
// how many requests a second Wine's socket layer lets any server answer.
//   winsock-floor.exe <port>
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string reply;

DWORD WINAPI serve(LPVOID arg) {
  SOCKET s = static_cast<SOCKET>(reinterpret_cast<uintptr_t>(arg));
  int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&one), sizeof one);
  char buf[8192];
  std::string pending;
  for (;;) {
    int n = recv(s, buf, sizeof buf, 0);
    if (n <= 0) break;
    pending.append(buf, n);
    for (size_t end; (end = pending.find("\r\n\r\n")) != std::string::npos;) {
      pending.erase(0, end + 4);
      for (size_t sent = 0; sent < reply.size();) {
        int w = send(s, reply.data() + sent, static_cast<int>(reply.size() - sent), 0);
        if (w <= 0) {
          closesocket(s);
          return 0;
        }
        sent += w;
      }
    }
  }
  closesocket(s);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  std::string body(4000, 'x');
  reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<u_short>(argc > 1 ? std::atoi(argv[1]) : 47813));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, SOMAXCONN) != 0) {
    std::fprintf(stderr, "cannot listen\n");
    return 1;
  }
  for (;;) {
    SOCKET s = accept(listener, nullptr, nullptr);
    if (s == INVALID_SOCKET) continue;
    HANDLE t = CreateThread(nullptr, 0, serve, reinterpret_cast<LPVOID>(static_cast<uintptr_t>(s)), 0, nullptr);
    if (t) CloseHandle(t);
    else closesocket(s);
  }
}
