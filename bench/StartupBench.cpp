// Whole-program start-up, memory and idle cost: serves one page over HTTPS on loopback
// (answered ANSWER_MS after each request), starts each program in turn, takes the moment its
// first window is mapped as shown and the moment the page's colour first reaches the screen as
// its first paint, sums the proportional memory of the program's process tree once the page
// has been idle, and, when COST_MS > 0, the CPU time and wake-ups of that tree over COST_MS
// more of idling. ANSWER_MS "offline": no page is expected (the run ends once a window shows).
//
//   quillmoor_startup_bench RUNS IDLE_MS CERT KEY PORT RGB ANSWER_MS COST_MS NAME=COMMAND...
//
// Prints one line per run: "<name> run <i> shown_ms <ms> paint_ms <ms> pss_kib <kib>
// processes <n> cpu_ms <ms> wakeups <n> main_wakeups <n>". The runs of the programs alternate,
// so a burst of load elsewhere falls on all of them alike.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <iterator>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

double NowMs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::string PageFor(unsigned rgb)
{
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06x", rgb & 0xffffff);
    return std::string("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                       "<title>Quillmoor start-up page</title>\n<style>html,body{margin:0;"
                       "height:100%;background:")
        + colour + "}</style>\n</head><body></body></html>\n";
}

// When the current run started, for the timeline BENCH_VERBOSE prints.
std::atomic<double> RunStartMs { 0 };

void Timeline(const char *what)
{
    if (std::getenv("BENCH_VERBOSE"))
        std::fprintf(stderr, "    +%7.1f ms %s\n", NowMs() - RunStartMs.load(), what);
}

// The page's answer comes this long after its request, for the program's title lookup and for
// the view alike: a start that waits for the lookup before starting the engine shows it.
useconds_t AnswerDelayUs = 200000;

// Answers every request on a kept-alive TLS connection, each response in one write; the page
// itself after AnswerDelayUs.
void Serve(SSL_CTX *context, int fd, const std::string &page)
{
    SSL *ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    Timeline("connection accepted");
    if (SSL_accept(ssl) == 1) {
        Timeline("TLS handshake done");
        std::string pending;
        char buffer[16384];
        for (;;) {
            size_t end;
            while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
                const int n = SSL_read(ssl, buffer, sizeof buffer);
                if (n <= 0)
                    goto done;
                pending.append(buffer, size_t(n));
            }
            const std::string head = pending.substr(0, end + 4);
            pending.erase(0, end + 4);
            const bool root = head.rfind("GET / ", 0) == 0;
            Timeline(root ? "request for the page" : "request for something else");
            if (root)
                usleep(AnswerDelayUs);
            const std::string body = root ? page : std::string();
            const std::string response
                = std::string(root ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                + "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
            if (SSL_write(ssl, response.data(), int(response.size())) <= 0)
                break;
            Timeline("answered");
        }
    }
done:
    SSL_shutdown(ssl);
    SSL_free(ssl);
    close(fd);
}

void RunServer(const char *cert, const char *key, int port, const std::string &page)
{
    SSL_CTX *context = SSL_CTX_new(TLS_server_method());
    if (SSL_CTX_use_certificate_chain_file(context, cert) != 1
        || SSL_CTX_use_PrivateKey_file(context, key, SSL_FILETYPE_PEM) != 1) {
        ERR_print_errors_fp(stderr);
        std::exit(2);
    }
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(listener, 64) != 0) {
        std::perror("listen");
        std::exit(2);
    }
    std::thread([=] {
        for (;;) {
            const int fd = accept(listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::thread(Serve, context, fd, page).detach();
        }
    }).detach();
}

// Every descendant of root, root included, from the parent links in /proc.
std::vector<int> ProcessTree(int root)
{
    std::multimap<int, int> children;
    if (DIR *proc = opendir("/proc")) {
        while (dirent *entry = readdir(proc)) {
            const int pid = std::atoi(entry->d_name);
            if (pid <= 0)
                continue;
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            std::getline(stat, line);
            const size_t paren = line.rfind(')');
            if (paren == std::string::npos)
                continue;
            std::istringstream rest(line.substr(paren + 2));
            char state;
            int parent = 0;
            rest >> state >> parent;
            children.emplace(parent, pid);
        }
        closedir(proc);
    }
    std::vector<int> tree { root };
    for (size_t i = 0; i < tree.size(); ++i) {
        auto [from, to] = children.equal_range(tree[i]);
        for (auto it = from; it != to; ++it)
            tree.push_back(it->second);
    }
    return tree;
}

long PssKib(int pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value = 0;
    while (rollup >> key) {
        if (key == "Pss:") {
            rollup >> value;
            return value;
        }
        rollup.ignore(1 << 20, '\n');
    }
    return 0;
}

struct Program
{
    std::string name;
    std::vector<std::string> argv;
};

struct Result
{
    double shownMs = -1;
    double paintMs = -1;
    long pssKib = 0;
    int processes = 0;
    double cpuMs = -1;
    long wakeups = 0;
    long mainWakeups = 0;
};

// The CPU time and the wake-ups (context switches) of every thread of a process tree, and the
// wake-ups of the root's main thread.
struct Activity
{
    double cpuMs = 0;
    long wakeups = 0;
    long mainWakeups = 0;
};

long Switches(const std::string &task)
{
    std::ifstream status(task + "/status");
    std::string line;
    long total = 0;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0
            || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::atol(line.substr(line.find(':') + 1).c_str());
    return total;
}

Activity ActivityOf(int root)
{
    Activity activity;
    for (int pid : ProcessTree(root)) {
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        DIR *dir = opendir(tasks.c_str());
        if (!dir)
            continue;
        while (dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            const std::string task = tasks + "/" + entry->d_name;
            std::ifstream schedstat(task + "/schedstat");
            double onCpuNs = 0;
            schedstat >> onCpuNs;
            activity.cpuMs += onCpuNs / 1e6;
            const long switches = Switches(task);
            activity.wakeups += switches;
            if (pid == root && std::atoi(entry->d_name) == root)
                activity.mainWakeups = switches;
        }
        closedir(dir);
    }
    return activity;
}

Result RunOnce(Display *display, const Program &program, unsigned rgb, int idleMs, bool offline,
               int costMs)
{
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int cx = DisplayWidth(display, screen) / 2;
    const int cy = DisplayHeight(display, screen) / 2;

    // The screen must not already show the colour (a window of the last run, say). Maps of the
    // last run's windows are past.
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
    }
    Result result;
    const double start = NowMs();
    RunStartMs.store(start);
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        std::vector<char *> args;
        for (const std::string &a : program.argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    setpgid(pid, pid);
    while (NowMs() - start < 60000) {
        // A window manager maps the frame it puts round a program's window: the first map of a
        // window of the desktop's own kind (no menu, no tooltip) is the program's window shown.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect && result.shownMs < 0) {
                result.shownMs = NowMs() - start;
                Timeline("window shown");
            }
        }
        if (offline && result.shownMs >= 0)
            break;
        XImage *image = XGetImage(display, root, cx, cy, 1, 1, AllPlanes, ZPixmap);
        if (image) {
            const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
            XDestroyImage(image);
            if (pixel == (rgb & 0xffffff)) {
                result.paintMs = NowMs() - start;
                Timeline("painted");
                break;
            }
        }
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "%s ended before painting\n", program.name.c_str());
            return result;
        }
        usleep(1000);
    }
    if (result.paintMs >= 0) {
        usleep(useconds_t(idleMs) * 1000);
        for (int p : ProcessTree(pid)) {
            const long kib = PssKib(p);
            result.pssKib += kib;
            ++result.processes;
            if (std::getenv("BENCH_VERBOSE") && costMs == 0) {
                std::ifstream cmdline("/proc/" + std::to_string(p) + "/cmdline");
                std::string args((std::istreambuf_iterator<char>(cmdline)), {});
                std::replace(args.begin(), args.end(), '\0', ' ');
                std::fprintf(stderr, "  %s pid %d pss %ld KiB: %.100s\n", program.name.c_str(), p,
                             kib, args.c_str());
            }
        }
    }
    if (result.paintMs >= 0 && costMs > 0) {
        const Activity before = ActivityOf(pid);
        usleep(useconds_t(costMs) * 1000);
        const Activity after = ActivityOf(pid);
        result.cpuMs = after.cpuMs - before.cpuMs;
        result.wakeups = after.wakeups - before.wakeups;
        result.mainWakeups = after.mainWakeups - before.mainWakeups;
    }
    kill(-pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        usleep(10000);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, WNOHANG);
    // Wait until the window and every child are gone before the next run.
    for (int i = 0; i < 500 && ProcessTree(pid).size() > 1; ++i)
        usleep(10000);
    usleep(300000);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 10) {
        std::fprintf(stderr,
                     "usage: %s RUNS IDLE_MS CERT KEY PORT RGB ANSWER_MS|offline COST_MS "
                     "NAME=PROGRAM [ARG]...\n"
                     "  (several programs: NAME=PROGRAM ARG... separated by ';')\n",
                     argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int idleMs = std::atoi(argv[2]);
    const unsigned rgb = unsigned(std::strtoul(argv[6], nullptr, 16));
    const bool offline = std::string(argv[7]) == "offline";
    if (!offline)
        AnswerDelayUs = useconds_t(std::atoi(argv[7])) * 1000;
    const int costMs = std::atoi(argv[8]);
    signal(SIGPIPE, SIG_IGN);
    RunServer(argv[3], argv[4], std::atoi(argv[5]), PageFor(rgb));

    std::vector<Program> programs;
    constexpr int FirstProgram = 9;
    for (int i = FirstProgram; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == ";")
            continue;
        const size_t eq = arg.find('=');
        if (programs.empty()
            || (eq != std::string::npos
                && (i == FirstProgram || std::string(argv[i - 1]) == ";"))) {
            programs.push_back({ arg.substr(0, eq), { arg.substr(eq + 1) } });
            continue;
        }
        programs.back().argv.push_back(arg);
    }

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    // One start of each first, not counted: files the programs read come into the page cache.
    for (const Program &p : programs)
        RunOnce(display, p, rgb, 500, offline, 0);
    for (int run = 0; run < runs; ++run) {
        for (size_t k = 0; k < programs.size(); ++k) {
            // Alternate who goes first.
            const Program &p = programs[(k + size_t(run)) % programs.size()];
            const Result r = RunOnce(display, p, rgb, idleMs, offline, costMs);
            std::printf(
                "%s run %d shown_ms %.1f paint_ms %.1f pss_kib %ld processes %d cpu_ms %.1f "
                "wakeups %ld main_wakeups %ld\n",
                p.name.c_str(), run, r.shownMs, r.paintMs, r.pssKib, r.processes, r.cpuMs,
                r.wakeups, r.mainWakeups);
            std::fflush(stdout);
        }
    }
    XCloseDisplay(display);
    return 0;
}
