"""Particle descriptions in the engine's XML format (root element emitter)."""

# name: texture, blend, and the emitter values; colours as (r, g, b, a) from 0 to 1
EMITTERS = {
    # a burst of golden sparks where a results row or the gold lands
    "js.plist": dict(texture="particle_star.png", blend="additive", duration=0.25, maxParticles=40, emissionRate=160,
                     life=(0.7, 0.25), angle=(90, 180), speed=(150, 60), gravity=(0, -220), sourceVar=(12, 12),
                     startSize=(26, 8), endSize=(6, 3), startSpin=(0, 90), endSpin=(360, 180),
                     startColor=(1, 0.9, 0.35, 1), startColorVar=(0, 0.1, 0.1, 0), endColor=(1, 0.6, 0.1, 0)),
    # a ring of white and blue sparkles round a reward that flies to its tool
    "get_item.plist": dict(texture="particle_star.png", blend="additive", duration=0.3, maxParticles=36, emissionRate=120,
                           life=(0.6, 0.2), angle=(90, 180), speed=(90, 30), gravity=(0, 0), sourceVar=(20, 20),
                           startSize=(22, 6), endSize=(4, 2), startSpin=(0, 45), endSpin=(180, 90),
                           startColor=(0.75, 0.95, 1, 1), startColorVar=(0.2, 0.05, 0, 0), endColor=(0.4, 0.7, 1, 0)),
    # the full power bottle: a steady trickle of rising bubbles for as long as the glow is shown
    "dazhao_button.plist": dict(texture="particle_dot.png", blend="additive", duration=-1, maxParticles=24, emissionRate=12,
                                life=(1.6, 0.4), angle=(90, 20), speed=(26, 10), gravity=(0, 6), sourceVar=(18, 10),
                                startSize=(10, 4), endSize=(2, 1), startColor=(1, 0.85, 1, 0.9),
                                startColorVar=(0, 0.1, 0, 0.1), endColor=(0.8, 0.4, 1, 0)),
}

# game over: four effects started together at the window centre (the game shows them at scale 2)
EMITTERS.update({
    # a golden burst
    "zq_1.plist": dict(texture="particle_star.png", blend="additive", duration=0.08, maxParticles=60, emissionRate=900,
                       life=(1.0, 0.25), angle=(90, 180), speed=(230, 50), gravity=(0, -120), sourceVar=(4, 4),
                       startSize=(26, 8), endSize=(6, 3), startSpin=(0, 180), endSpin=(0, 360),
                       startColor=(1, 0.85, 0.3, 1), startColorVar=(0, 0.1, 0.1, 0), endColor=(1, 0.55, 0.1, 0)),
    # a shower of confetti in every colour, thrown up and falling
    "zq_2.plist": dict(texture="particle_dot.png", blend="normal", duration=0.3, maxParticles=80, emissionRate=300,
                       life=(1.6, 0.3), angle=(90, 50), speed=(240, 80), gravity=(0, -320), sourceVar=(160, 20),
                       startSize=(14, 5), endSize=(10, 4), startColor=(0.7, 0.6, 0.6, 1),
                       startColorVar=(0.3, 0.4, 0.4, 0), endColor=(0.8, 0.6, 0.8, 0)),
    # a ring of blue stars
    "zq_3.plist": dict(texture="particle_star.png", blend="additive", duration=0.05, maxParticles=36, emissionRate=900,
                       life=(0.9, 0.05), angle=(90, 180), speed=(170, 4), gravity=(0, 0), sourceVar=(0, 0),
                       startSize=(22, 4), endSize=(8, 2), startSpin=(0, 0), endSpin=(180, 0),
                       startColor=(0.55, 0.85, 1, 1), endColor=(0.4, 0.6, 1, 0)),
    # slow sparkles rising over the whole panel afterwards
    "zq_4.plist": dict(texture="particle_star.png", blend="additive", duration=0.9, maxParticles=50, emissionRate=60,
                       life=(1.8, 0.4), angle=(90, 20), speed=(40, 20), gravity=(0, 30), sourceVar=(150, 200),
                       startSize=(18, 6), endSize=(2, 1), startColor=(1, 1, 0.8, 1), startColorVar=(0, 0, 0.2, 0),
                       endColor=(1, 0.8, 1, 0)),
})


def _num(v):
    return f"{v:g}"


def describe(name):
    e = EMITTERS[name]
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', f'<emitter texture="{e["texture"]}" blend="{e["blend"]}">']
    for key in ("duration", "maxParticles", "emissionRate"):
        lines.append(f"  <{key}>{_num(e[key])}</{key}>")
    for key in ("life", "angle", "speed", "startSize", "endSize", "startSpin", "endSpin"):
        if key in e:
            m, v = e[key]
            lines.append(f'  <{key} mean="{_num(m)}" var="{_num(v)}"/>')
    for key in ("gravity", "sourceVar"):
        x, y = e[key]
        lines.append(f'  <{key} x="{_num(x)}" y="{_num(y)}"/>')
    for key in ("startColor", "startColorVar", "endColor", "endColorVar"):
        if key in e:
            r, g, b, a = e[key]
            lines.append(f'  <{key} r="{_num(r)}" g="{_num(g)}" b="{_num(b)}" a="{_num(a)}"/>')
    lines.append("</emitter>")
    return ("\n".join(lines) + "\n").encode()


def textures():
    return sorted({e["texture"] for e in EMITTERS.values()})
