"""Name -> drawing function. Each function returns an SVG document for its file's size from the manifest."""
ART = {}


def art(*names):
    def deco(fn):
        for n in names:
            if n in ART:
                raise ValueError(f"{n} drawn twice")
            ART[n] = fn
        return fn
    return deco


def add(name, fn):
    if name in ART:
        raise ValueError(f"{name} drawn twice")
    ART[name] = fn
