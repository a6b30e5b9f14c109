#pragma once
#include <stdexcept>
#include <string>

// The root of every class of the platform layer.
class TObject {
public:
    virtual ~TObject() = default;
};

// The base of every error the platform raises; the entry point and the message dispatch catch it.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// Raised when a window-system resource (display, window, timer) cannot be had.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// Raised when memory for pixels cannot be had: a kind of resource that can run out, told apart
// so that a caller can say so plainly.
class EOutOfMemory : public EOutOfResources {
public:
    using EOutOfResources::EOutOfResources;
};
