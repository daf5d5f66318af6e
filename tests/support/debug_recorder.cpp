// The recording debug handler and the parsing of "file(line): KIND: function: text".
#include "debug_recorder.h"

namespace ostelin::test
{

// A function-local static, so the recorder is built on the first call and the static handler can
// reach the same object as the tests.
DebugRecorder &DebugRecorder::Get()
{
    static DebugRecorder recorder;
    return recorder;
}

void DebugRecorder::Handler(RwDebugType type, const RwChar *debugText)
{
    // Null text becomes an empty string, because building a std::string from a null pointer is
    // undefined.
    DebugMessage message{type, debugText ? debugText : "", "", ""};
    message.text = message.line;
    const size_t head = message.line.find("): ");
    // In "a.c(12): KIND: Fn: x: y", head is 6, the kind starts at 9, kindEnd is 13 and functionEnd
    // is 17, so function is "Fn" and text "x: y". Later separators stay in the text. If a
    // separator is missing, text keeps the whole line set above.
    if (head != std::string::npos)
    {
        const size_t kindEnd = message.line.find(": ", head + 3);
        if (kindEnd != std::string::npos)
        {
            const size_t functionEnd = message.line.find(": ", kindEnd + 2);
            if (functionEnd != std::string::npos)
            {
                message.function = message.line.substr(kindEnd + 2, functionEnd - kindEnd - 2);
                message.text = message.line.substr(functionEnd + 2);
            }
        }
    }
    Get().messages.push_back(message);
}

void DebugRecorder::Install()
{
    // Clearing comes second, so a message that arrives while the handler is being set is dropped
    // too.
    RwDebugSetHandler(Handler);
    Clear();
}

void DebugRecorder::Clear() { messages.clear(); }

std::vector<std::string> DebugRecorder::Texts(RwDebugType type) const
{
    std::vector<std::string> texts;
    for (const DebugMessage &message : messages)
    {
        if (message.type == type)
            texts.push_back(message.text);
    }
    return texts;
}

size_t DebugRecorder::Count(RwDebugType type) const
{
    size_t count = 0;
    for (const DebugMessage &message : messages)
        count += message.type == type ? 1 : 0;
    return count;
}

bool DebugRecorder::Has(RwDebugType type, const std::string &text) const
{
    for (const DebugMessage &message : messages)
    {
        if (message.type == type && message.text == text)
            return true;
    }
    return false;
}

} // namespace ostelin::test
