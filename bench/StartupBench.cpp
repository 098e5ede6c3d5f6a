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
// so a burst of load elsewhere falls on all of them alike. With BENCH_VERBOSE set, each program
// also writes its start-up moments (the logging category quillmoor.startup): they join the
// printed timeline, and the line gains "at_<moment> <ms>" pairs, in ms from the start.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <iterator>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>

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
    std::map<std::string, double> moments; // the program's own start-up moments
    double shownMs = -1;
    double paintMs = -1;
    long pssKib = 0;
    int processes = 0;
    double cpuMs = -1;
    long wakeups = 0;
    long mainWakeups = 0;
    int endedThreads = 0;
};

// The CPU time and the wake-ups (context switches) of every thread of a process tree, and the
// wake-ups of the root's main thread, counted per thread: a thread that ends between two
// readings takes its share with it, so a sum over the tree can go down.
struct ThreadActivity
{
    double cpuMs = 0;
    long wakeups = 0;
};

struct Activity
{
    std::map<std::string, ThreadActivity> threads; // by "/proc/<pid>/task/<tid>"
    std::string mainThread;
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
            if (!(schedstat >> onCpuNs))
                continue; // ended meanwhile
            activity.threads[task] = { onCpuNs / 1e6, Switches(task) };
            if (pid == root && std::atoi(entry->d_name) == root)
                activity.mainThread = task;
        }
        closedir(dir);
    }
    return activity;
}

// What the tree did between two readings. A thread that ended meanwhile is counted with what
// it did up to the last reading that saw it; the readings come once a second, so its last
// second at most is lost, and the count of such threads is reported.
class ActivityMeter
{
public:
    explicit ActivityMeter(int root) : root_(root), last_(ActivityOf(root)) { }

    void Read()
    {
        Activity now = ActivityOf(root_);
        for (const auto &[task, then] : last_.threads) {
            const auto it = now.threads.find(task);
            if (it == now.threads.end()) {
                ++ended_;
                continue;
            }
            cpuMs_ += it->second.cpuMs - then.cpuMs;
            wakeups_ += it->second.wakeups - then.wakeups;
            if (task == last_.mainThread)
                mainWakeups_ += it->second.wakeups - then.wakeups;
        }
        for (const auto &[task, counts] : now.threads)
            if (!last_.threads.count(task)) {
                // Began meanwhile: all it did is within the measurement.
                cpuMs_ += counts.cpuMs;
                wakeups_ += counts.wakeups;
            }
        last_ = std::move(now);
    }

    double CpuMs() const { return cpuMs_; }
    long Wakeups() const { return wakeups_; }
    long MainWakeups() const { return mainWakeups_; }
    int EndedThreads() const { return ended_; }

private:
    int root_;
    Activity last_;
    double cpuMs_ = 0;
    long wakeups_ = 0;
    long mainWakeups_ = 0;
    int ended_ = 0;
};

// The program's start-up moments, read from its standard error while it runs: each line
// "quillmoor.startup: <moment> +<ms> ms (clock <monotonic ms> ms)" is placed on the run's
// timeline; other lines pass through.
class MomentReader
{
public:
    // Before the fork: the pipe the child's standard error goes into.
    bool Open() { return pipe(fds_) == 0; }

    // In the child.
    void Attach()
    {
        dup2(fds_[1], STDERR_FILENO);
        close(fds_[0]);
        close(fds_[1]);
    }

    // In the parent, once the child runs: reads until Finish (the engine's helper processes
    // may hold the pipe open for a while after the program has ended).
    void Start(const std::string &name, double startMs)
    {
        close(fds_[1]);
        reader_ = std::thread([this, name, startMs] {
            std::string pending;
            char buffer[4096];
            for (;;) {
                pollfd watched { fds_[0], POLLIN, 0 };
                const int ready = poll(&watched, 1, 50);
                if (ready == 0) {
                    if (stop_)
                        break;
                    continue;
                }
                const ssize_t n = ready > 0 ? read(fds_[0], buffer, sizeof buffer) : -1;
                if (n <= 0)
                    break;
                pending.append(buffer, size_t(n));
                size_t end;
                while ((end = pending.find('\n')) != std::string::npos) {
                    take(pending.substr(0, end + 1), name, startMs);
                    pending.erase(0, end + 1);
                }
            }
            close(fds_[0]);
        });
    }

    // After the child's end.
    std::map<std::string, double> Finish()
    {
        stop_ = true;
        if (reader_.joinable())
            reader_.join();
        return moments_;
    }

private:
    void take(const std::string &line, const std::string &name, double startMs)
    {
        char moment[128];
        double sinceMain = 0, clock = 0;
        if (std::sscanf(line.c_str(), "quillmoor.startup: %127s +%lf ms (clock %lf ms)", moment,
                        &sinceMain, &clock)
            != 3) {
            std::fputs(line.c_str(), stderr);
            return;
        }
        std::fprintf(stderr, "    +%7.1f ms %s: %s\n", clock - startMs, name.c_str(), moment);
        moments_.emplace(moment, clock - startMs);
    }

    int fds_[2] { -1, -1 };
    std::atomic<bool> stop_ { false };
    std::thread reader_;
    std::map<std::string, double> moments_;
};

void MeasureIdle(int pid, int costMs, Result &result)
{
    ActivityMeter meter(pid);
    const double until = NowMs() + costMs;
    for (double now = NowMs(); now < until; now = NowMs()) {
        usleep(useconds_t(std::min(1000.0, until - now) * 1000));
        meter.Read();
    }
    result.cpuMs = meter.CpuMs();
    result.wakeups = meter.Wakeups();
    result.mainWakeups = meter.MainWakeups();
    result.endedThreads = meter.EndedThreads();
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
    const bool traced = std::getenv("BENCH_VERBOSE") != nullptr;
    MomentReader moments;
    if (traced && !moments.Open()) {
        std::perror("pipe");
        std::exit(2);
    }
    const double start = NowMs();
    RunStartMs.store(start);
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (traced)
            moments.Attach();
        std::vector<char *> args;
        for (const std::string &a : program.argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    setpgid(pid, pid);
    if (traced)
        moments.Start(program.name, start);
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
            result.moments = moments.Finish();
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
    if (result.paintMs >= 0 && costMs > 0)
        MeasureIdle(pid, costMs, result);
    else if (costMs > 0)
        std::fprintf(stderr, "%s: no idle cost, the page was not painted (%s)\n",
                     program.name.c_str(), result.shownMs < 0 ? "no window" : "window shown");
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
    result.moments = moments.Finish();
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
    // Before any thread: the programs started from here write their start-up moments.
    if (std::getenv("BENCH_VERBOSE"))
        setenv("QT_LOGGING_RULES", "quillmoor.startup.debug=true", 1);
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
                "wakeups %ld main_wakeups %ld ended_threads %d",
                p.name.c_str(), run, r.shownMs, r.paintMs, r.pssKib, r.processes, r.cpuMs,
                r.wakeups, r.mainWakeups, r.endedThreads);
            for (const auto &[moment, ms] : r.moments)
                std::printf(" at_%s %.1f", moment.c_str(), ms);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    XCloseDisplay(display);
    return 0;
}
