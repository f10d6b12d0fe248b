#pragma once
// What only the operating system's own calls can do, kept in this one file so
// that the rest of the program stays portable.

namespace Piattaforma {

// While it lives, what the process writes to its standard error goes
// nowhere: a library that prints its own English errors there (libxlsxwriter)
// is quiet, and the program reports the failure in the clerk's words.
class ErroreStandardMuto {
public:
    ErroreStandardMuto();
    ~ErroreStandardMuto();
    ErroreStandardMuto(const ErroreStandardMuto&) = delete;
    ErroreStandardMuto& operator=(const ErroreStandardMuto&) = delete;

private:
    int salvato_ = -1;
};

}  // namespace Piattaforma
