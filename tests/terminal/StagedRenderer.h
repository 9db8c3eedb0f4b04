// A renderer fed as the terminal display feeds it, for the tests that build screens of
// their own: each Render presents the test's video to a stage of its own and renders
// the stage's frame and changes. The tests write the video's pixels and cells directly,
// so Render marks it changed first, as the PC's own writers do.
#pragma once

#include <string>

#include "host/stage/Stage.h"
#include "host/terminal/Renderer.h"
#include "platform/dos/Video.h"

namespace terminal_test {

class StagedRenderer : public host::terminal::Renderer {
 public:
  explicit StagedRenderer(const host::terminal::RenderSetup& setup,
                          host::MonitorChoice monitor = host::MonitorChoice::Color)
      : Renderer(setup), stage_(monitor), consumer_(stage_.Join()) {}

  using Renderer::Render;
  void Render(dos::Video& video, std::string& out) {
    video.Changed();
    stage_.Present(video);
    Render(stage_.Frame(), stage_.Take(consumer_), out);
  }

  host::stage::Stage& Stage() { return stage_; }

 private:
  host::stage::Stage stage_;
  host::stage::Stage::ConsumerId consumer_;
};

}  // namespace terminal_test
