#pragma once

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>

// An output stream whose text reaches `out` only when it is flushed, and only after `before` ran. A headless
// script's replies tell what the game has saved; with `before` waiting for the host's writer, what they
// tell is on disk by the time anyone reads it.
namespace desktop {

class SavedFirstBuffer final : public std::streambuf {
public:
    SavedFirstBuffer(std::ostream& out, std::function<void()> before)
        : out_(out), before_(std::move(before)) {}

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            text_.push_back(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        text_.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override {
        if (text_.empty()) {
            return 0;
        }
        if (before_) {
            before_();
        }
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
        out_.flush();
        return out_ ? 0 : -1;
    }

private:
    std::ostream& out_;
    std::function<void()> before_;
    std::string text_;
};

class SavedFirstOutput final : public std::ostream {
public:
    SavedFirstOutput(std::ostream& out, std::function<void()> before)
        : std::ostream(nullptr), buffer_(out, std::move(before)) {
        rdbuf(&buffer_);
    }
    ~SavedFirstOutput() override { buffer_.pubsync(); }

private:
    SavedFirstBuffer buffer_;
};

} // namespace desktop
