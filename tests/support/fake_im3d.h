// A recording stand-in for the driver's Im3D device table, for tests of code
// that draws with Im3D on the fake device. Install it before the engine starts
// (the Im3D module creates its index buffer when it opens) and remove it after
// the engine has stopped. Its dynamic vertex buffer refuses every lock, so each
// draw falls back to the caller's own vertices, which it copies: a test sees
// exactly the RwIm3DVertex array that RwIm3DTransform was given.
#pragma once

#include <vector>

#include "rwcore.h"

namespace ostelin::test
{

// One Im3D draw: the Direct3D primitive type and the caller's vertices it read.
struct Im3DDraw
{
    RwUInt32 primitiveType;  // Direct3D numbering: 4 triangle list
    std::vector<RwIm3DVertex> vertices;
};

class FakeIm3D
{
  public:
    static FakeIm3D &Get();
    // Clears the record and installs the table.
    void Install();
    // Removes the table.
    void Remove();

    std::vector<Im3DDraw> draws;
};

} // namespace ostelin::test
