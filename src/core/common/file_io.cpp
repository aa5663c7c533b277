#include "core/common/file_io.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define TESSARO_PID() _getpid()
#else
#include <unistd.h>
#define TESSARO_PID() getpid()
#endif

namespace tessaro {

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        in.seekg(0, std::ios::beg);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!in) return std::nullopt;
    }
    return bytes;
}

std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    AtomicFileWriter writer(path);
    writer.Write(bytes);
    return writer.Commit();
}

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& path) : path_(path) {
    static std::atomic<unsigned> counter{0};
    temporary_ = path;
    temporary_ += ".tmp-" + std::to_string(TESSARO_PID()) + "-" + std::to_string(counter++);
    out_ = std::make_unique<std::ofstream>(temporary_, std::ios::binary | std::ios::trunc);
    if (!*out_) {
        out_.reset();
        error_ = "cannot create " + temporary_.string();
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    if (!done_) Discard();
}

bool AtomicFileWriter::Write(std::string_view bytes) {
    if (!out_ || !error_.empty()) return false;
    out_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!*out_) {
        error_ = "cannot write " + temporary_.string();
        Discard();
        return false;
    }
    return true;
}

std::string AtomicFileWriter::Commit() {
    if (done_) return error_.empty() ? std::string() : error_;
    if (out_ && error_.empty()) {
        out_->flush();
        if (!*out_) error_ = "cannot write " + temporary_.string();
    }
    if (!error_.empty()) {
        Discard();
        return error_;
    }
    out_.reset();  // closes the file before it is renamed
    done_ = true;
    std::error_code error;
    std::filesystem::rename(temporary_, path_, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
        error_ = "cannot replace " + path_.string() + ": " + error.message();
    }
    return error_;
}

void AtomicFileWriter::Discard() {
    done_ = true;
    if (!out_) return;  // nothing was created
    out_.reset();
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
}

}  // namespace tessaro
