// A recording debug handler: captures every engine message exactly, split
// into kind, function and text, so tests can check the exact report.
#pragma once

#include <string>
#include <vector>

#include "rwcore.h"

namespace ostelin::test
{

// One message as the handler received it.
struct DebugMessage
{
    RwDebugType type;
    std::string line;      // "file(line): KIND: function: text" (or "Invalid Type")
    std::string function;  // parsed from the line; empty when it does not parse
    std::string text;      // parsed from the line; the whole line when it does not parse
};

class DebugRecorder
{
  public:
    // The one recorder (the handler reaches it).
    static DebugRecorder &Get();
    // The handler function to give RwDebugSetHandler.
    static void Handler(RwDebugType type, const RwChar *debugText);

    // Installs the handler and forgets what it received so far (the banner).
    void Install();
    void Clear();

    // Texts of the messages of one kind, in order.
    std::vector<std::string> Texts(RwDebugType type) const;
    // Number of messages of one kind.
    size_t Count(RwDebugType type) const;
    // True when a message of that kind has exactly this text.
    bool Has(RwDebugType type, const std::string &text) const;

    std::vector<DebugMessage> messages;
};

} // namespace ostelin::test
