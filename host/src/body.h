// The body of a reply: a list of pieces of bytes in memory, each a text of
// the reply's own or a part of a payload's file (the built-in tree, or a
// downloaded file's shared mapping). Nothing of a file is copied, so a
// reader that stalls costs no memory of its own.
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct PieceBody {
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
    void addMem(std::string_view mem) {
      if (!mem.empty()) pieces_.push_back(mem);
    }
    std::uint64_t size() const {
      std::uint64_t n = 0;
      for (const auto& p : pieces_) n += p.size();
      return n;
    }
    const std::vector<std::string_view>& pieces() const { return pieces_; }

   private:
    std::vector<std::string_view> pieces_;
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
      if (next_ >= pieces.size()) return boost::none;
      const std::string_view p = pieces[next_++];
      return std::make_pair(boost::asio::const_buffer(p.data(), p.size()), next_ < pieces.size());
    }

   private:
    const value_type& body_;
    std::size_t next_ = 0;
  };
};
