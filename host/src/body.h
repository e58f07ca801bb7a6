// The body of a reply: a list of pieces, each a text, bytes in memory (the
// built-in payload) or a byte range of a file on disk. File ranges are read
// in small chunks as the socket takes them, so a reader that stalls holds
// one chunk, never a copy of the file.
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>

#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform.h"

struct PieceBody {
  struct Piece {
    std::string_view mem;  // bytes in memory, or
    std::string path;      // a file on disk
    std::uint64_t off = 0, len = 0;
  };

  class value_type {
   public:
    void clear() {
      pieces_.clear();
      texts_.clear();
    }
    void addText(std::string s) {
      texts_.push_back(std::move(s));
      addMem(texts_.back());
    }
    // The bytes must outlive the reply (the caller keeps their payload).
    void addMem(std::string_view mem) { pieces_.push_back({mem, {}, 0, mem.size()}); }
    void addFile(std::string path, std::uint64_t off, std::uint64_t len) {
      pieces_.push_back({{}, std::move(path), off, len});
    }
    std::uint64_t size() const {
      std::uint64_t n = 0;
      for (const auto& p : pieces_) n += p.len;
      return n;
    }
    const std::vector<Piece>& pieces() const { return pieces_; }

   private:
    std::vector<Piece> pieces_;
    std::deque<std::string> texts_;  // stable addresses for addText
  };

  static std::uint64_t size(const value_type& v) { return v.size(); }

  class writer {
   public:
    using const_buffers_type = boost::asio::const_buffer;

    template <bool isRequest, class Fields>
    writer(const boost::beast::http::header<isRequest, Fields>&, const value_type& body) : body_(body) {}

    void init(boost::beast::error_code& ec) { ec = {}; }

    boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code& ec) {
      ec = {};
      const auto& pieces = body_.pieces();
      while (next_ < pieces.size() && pieces[next_].len == done_) ++next_, done_ = 0;
      if (next_ >= pieces.size()) return boost::none;
      const Piece& p = pieces[next_];
      if (p.path.empty()) {
        done_ = p.len;
        return std::make_pair(boost::asio::const_buffer(p.mem.data(), p.mem.size()), more());
      }
      if (!chunk_) chunk_ = std::make_unique<char[]>(kChunk);
      if (done_ == 0 || openPiece_ != next_) {
        file_ = std::ifstream(plat::pathOf(p.path), std::ios::binary);
        file_.seekg(static_cast<std::streamoff>(p.off + done_));
        openPiece_ = next_;
      }
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, p.len - done_));
      file_.read(chunk_.get(), static_cast<std::streamsize>(want));
      if (!file_ || static_cast<std::size_t>(file_.gcount()) != want) {
        // The reply's length is already sent; the connection is closed.
        ec = boost::beast::errc::make_error_code(boost::beast::errc::io_error);
        return boost::none;
      }
      done_ += want;
      return std::make_pair(boost::asio::const_buffer(chunk_.get(), want), more());
    }

   private:
    static constexpr std::size_t kChunk = 64 * 1024;
    bool more() const {
      const auto& pieces = body_.pieces();
      if (done_ < pieces[next_].len) return true;
      for (std::size_t i = next_ + 1; i < pieces.size(); ++i)
        if (pieces[i].len > 0) return true;
      return false;
    }

    const value_type& body_;
    std::size_t next_ = 0;     // the piece being written
    std::uint64_t done_ = 0;   // its bytes handed out so far
    std::size_t openPiece_ = SIZE_MAX;
    std::ifstream file_;
    std::unique_ptr<char[]> chunk_;
  };
};
