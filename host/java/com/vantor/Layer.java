package com.vantor;

/** The game's two incoming calls. Any thread may make them; the game applies them on its own thread. */
public class Layer {
    /** Gold granted (a redemption); a negative amount takes gold away. */
    public native void redeemcoin(int amount);

    /** The player rated the game: 100 gold and the rating flag. */
    public native void comment();
}
