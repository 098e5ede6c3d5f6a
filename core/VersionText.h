// What --version prints: the program's version and the engine it runs on, from Qt up to the
// Chromium security fixes that engine carries.
#pragma once

#include <QString>

// The versions as the running program finds them (platform/EngineVersions reads the libraries).
struct ProgramVersions
{
    QString Program;
    QString Qt;
    QString WebEngine; // Qt WebEngine
    QString Chromium; // the Chromium release the engine is built on
    QString ChromiumSecurityPatch; // the newest Chromium release whose security fixes it has
};

// One line each: "Quillmoor 1.0.0.0", "Qt 6.4.2", "Qt WebEngine 6.4.2", "Chromium 102.0…",
// "Chromium security patch level 108.0…"; a version the library does not give reads "unknown".
QString VersionText(const ProgramVersions &versions);
