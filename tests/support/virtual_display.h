// A virtual X server (Xvfb) for a test that needs a real window system, such
// as a message box that waits for its button: started on a free display when
// Xvfb is installed, ended with the object.
#pragma once

#include <sys/types.h>

#include <string>

class VirtualDisplay {
  public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The value of DISPLAY (":99"), or empty when no server runs.
    const std::string& Name() const { return name_; }

  private:
    pid_t server_ = -1;
    std::string name_;
};
