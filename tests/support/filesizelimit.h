#pragma once
// Holds the process's file size limit at a number of bytes while it lives, with the signal that a
// write past it raises ignored, so that a write into a regular file fails part-way with EFBIG ("File
// too large"), as on a full disc: a real failing write, for tests of every file the program writes.
//
//   const TestSupport::FileSizeLimit limit(64 * 1024);
//   EXPECT_EQ(ImageFile::save(file), Engine::Outcome::Refused);

#include <csignal>
#include <sys/resource.h>

namespace TestSupport
{
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
};
} // namespace TestSupport
