@technique t
@pass
@vertex
void main(){}
@fragment
void main(){}
@sampler A 3
@common
x
