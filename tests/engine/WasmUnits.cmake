# The engine's test units that also run as wasm32 (platform/web): those that need no audio device, no file
# streams and no desktop.
set(SLIDEMERGE_ENGINE_WASM_UNITS Action Frame FramePicture Scheduler TouchDispatcher Json Particles)
# SDL built without its SIMD stretch (as for wasm32) rounds otherwise than the engine's own 2x scaler; the
# window's renderer checks that once and keeps SDL's stretch then, and wasm32 has no window.
set(SLIDEMERGE_ENGINE_WASM_FILTER_FramePicture "--gtest_filter=-ScaleTwice.*")
