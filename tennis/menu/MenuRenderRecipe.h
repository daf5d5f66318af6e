// What a menu object needs of the COMPONENT recipe that draws it: one call
// that runs the recipe's drawing commands for the object.
#pragma once

class CMenuComponent;

class IMenuRenderRecipe {
public:
    virtual ~IMenuRenderRecipe() = default;
    virtual void RenderObject(CMenuComponent *object) = 0;
};
