@pass
@wobble
text
@sampler A 9
