// CMenuMpegMovie: the MPEGMOVIE object. Its image name is the movie file;
// setting it opens and runs the movie (the same name again changes nothing
// while it plays; an empty one closes it and forgets the name). The movie plays in a loop and is drawn as one
// textured quad of the overlay; while a page is leaving it is neither drawn
// nor polled. Leaving the page only forgets the name: the movie goes on.
#pragma once

#include "MenuMovieComponent.h"

class CMenuMpegMovie : public CMenuMovieComponent {
public:
    CMenuMpegMovie() = default;
    ~CMenuMpegMovie() override;

    void FreeResources() override;
    void SetVisible(bool visible) override;
    void Render() override;
    bool Update(float seconds) override;
    void SetImage(const char *name) override;

private:
    bool PageLeaving();
};
