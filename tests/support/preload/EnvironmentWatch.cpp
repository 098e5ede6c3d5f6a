// Preloaded into a program under test: notes every change of the process environment
// (setenv, unsetenv, putenv, clearenv) and whether a libcurl transfer was running on another
// thread at that moment. Another thread's getenv during such a change may read freed memory.
// Each change becomes one line "<transfers running> <kind> <name>" in the file named by
// QUILLMOOR_ENVIRONMENT_WATCH when the library is loaded. The kind says what the change does to
// the list of variables: "replace" (setenv of a name already there, which glibc does in place,
// never freeing the old text), "add" or "remove" (which may move or shift the list under a
// reader), "clear".
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

extern char **environ;

struct Curl_easy;

namespace {

std::atomic<int> transfers { 0 };
int logFd = -1;

__attribute__((constructor)) void openLog()
{
    if (const char *path = std::getenv("QUILLMOOR_ENVIRONMENT_WATCH"))
        logFd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

std::string_view nameOf(const char *text)
{
    return text ? std::string_view(text, std::strcspn(text, "=")) : std::string_view();
}

bool present(std::string_view name)
{
    if (!environ)
        return false;
    for (char **entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, name.data(), name.size()) == 0 && (*entry)[name.size()] == '=')
            return true;
    return false;
}

void note(const char *kind, std::string_view name)
{
    if (logFd < 0)
        return;
    char line[512];
    const int n = std::snprintf(line, sizeof line, "%d %s %.*s\n", transfers.load(), kind,
                                int(name.size()), name.data());
    if (n > 0)
        (void)!write(logFd, line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1);
}

template<class Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int curl_easy_perform(Curl_easy *handle)
{
    static const auto real = next<int (*)(Curl_easy *)>("curl_easy_perform");
    ++transfers;
    const int result = real(handle);
    --transfers;
    return result;
}

int setenv(const char *name, const char *value, int overwrite) noexcept
{
    static const auto real = next<int (*)(const char *, const char *, int)>("setenv");
    note(present(nameOf(name)) ? "replace" : "add", nameOf(name));
    return real(name, value, overwrite);
}

int unsetenv(const char *name) noexcept
{
    static const auto real = next<int (*)(const char *)>("unsetenv");
    note(present(nameOf(name)) ? "remove" : "remove-absent", nameOf(name));
    return real(name);
}

int putenv(char *assignment) noexcept
{
    static const auto real = next<int (*)(char *)>("putenv");
    note(present(nameOf(assignment)) ? "replace" : "add", nameOf(assignment));
    return real(assignment);
}

int clearenv() noexcept
{
    static const auto real = next<int (*)()>("clearenv");
    note("clear", {});
    return real();
}

} // extern "C"
