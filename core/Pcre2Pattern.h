// One compiled Perl-compatible pattern over UTF-16 text, with the fixed reading every pattern
// of the program shares: case-sensitive, unanchored, "." stops at every line terminator, class
// escapes ASCII only, no empty match. Owns the compiled code and frees it.
#pragma once

#include <QString>
#include <QStringView>

struct pcre2_real_code_16;

class Pcre2Pattern
{
public:
    struct Match
    {
        bool Found = false;
        QString Group1; // empty when the group did not take part
    };

    // Throws Exception when the pattern does not compile.
    explicit Pcre2Pattern(const QString &pattern);
    ~Pcre2Pattern();
    Pcre2Pattern(const Pcre2Pattern &) = delete;
    Pcre2Pattern &operator=(const Pcre2Pattern &) = delete;

    // The leftmost match in subject. Invalid UTF-16 (a lone surrogate) and every other failure
    // of the matcher, resource limits included, count as no match.
    Match Search(QStringView subject) const;
    bool Contains(QStringView subject) const { return Search(subject).Found; }

    // Whether the pattern runs through the JIT (linear for the patterns used here).
    bool UsesJit() const { return jit_; }

private:
    pcre2_real_code_16 *code_ = nullptr;
    bool jit_ = false;
};
